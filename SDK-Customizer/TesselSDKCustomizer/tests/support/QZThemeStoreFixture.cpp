/*
 * Fixture for tests of QZCustomizationDataManager. It points XDG_DATA_HOME at a data folder of its
 * own and swaps the manager's termination handler for one that throws QZApplicationEnded, so a
 * test can catch it. It also loads the shipped defaults' appearance. The destructor puts the
 * previous handler back and clears any fault injector.
 */
#include "support/QZThemeStoreFixture.h"

#include <algorithm>
#include <filesystem>

namespace customizer::testing {

QZThemeStoreTest::QZThemeStoreTest()
    : data_("XDG_DATA_HOME", home_ / "data"), previous_(QZCustomizationDataManager::setTerminationHandler(
                                                  [](const std::string& reason) { throw QZApplicationEnded(reason); }))
{
    std::string error;
    auto read = QZCustomizationDefaults::readFromFile(
        std::string(TESSEL_CUSTOMIZER_RESOURCES_DIR) + "/CustomizationDefaults.plist", &error);
    // EXPECT_TRUE only records a failure, so construction goes on and defaults_ is assigned only
    // when the file was read.
    EXPECT_TRUE(read) << error;
    if (read) defaults_ = read->appearance();
}

QZThemeStoreTest::~QZThemeStoreTest()
{
    QZCustomizationDataManager::setTerminationHandler(previous_);
    QZCustomizationDataManager::setFaultInjectorForTesting(nullptr);
}

std::unique_ptr<QZCustomizationDataManager> QZThemeStoreTest::start() const
{
    return std::make_unique<QZCustomizationDataManager>(TESSEL_CUSTOMIZER_RESOURCES_DIR);
}

std::string QZThemeStoreTest::storeFolder() const
{
    return home_ / "data/TesselSDKCustomizer";
}

std::string QZThemeStoreTest::storePath() const
{
    return storeFolder() + "/TesselSDKCustomization.sqlite";
}

std::vector<std::string> QZThemeStoreTest::storeFolderEntries() const
{
    std::vector<std::string> names;
    std::error_code ignored;
    // The error_code form makes a missing store folder list as empty, and the names are sorted so
    // tests compare them in a fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(storeFolder(), ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace customizer::testing

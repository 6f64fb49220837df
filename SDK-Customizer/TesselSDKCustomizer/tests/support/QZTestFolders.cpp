/*
 * Filesystem and environment helpers for tests. They provide a unique folder under gtest's
 * temporary directory that is deleted recursively on destruction, and an environment variable set
 * for a scope and restored afterwards. They also read and write whole files, and list or snapshot
 * a folder for before-and-after comparisons; makeEditorApplication uses writeFile to lay out the
 * minimal bundle.
 */
#include "support/QZTestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace customizer::testing {

QZTemporaryFolder::QZTemporaryFolder()
{
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "tessel-customizer-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) ADD_FAILURE() << "no temporary folder at " << pattern;
    path_ = name.data();
}

QZTemporaryFolder::~QZTemporaryFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

QZScopedEnvironment::QZScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name))
{
    // The old value is taken before the change so the destructor can restore it; a variable that
    // was unset stays nullopt and is unset again at the end.
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

QZScopedEnvironment::~QZScopedEnvironment()
{
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // An empty file gives an empty string, not nullopt.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // A fatal assertion here returns from this function only; the calling test keeps running.
    ASSERT_TRUE(file.good()) << path;
}

std::set<std::string> entriesOf(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    // Anything that is not a regular file is recorded as "<folder>", and a file that cannot be
    // read is recorded as an empty string.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[std::filesystem::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? readFile(entry.path()).value_or("") : "<folder>";
    return files;
}

std::filesystem::path makeEditorApplication(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "TesselSDKResources.bundle");
    writeFile(folder / "TesselSDKResources.bundle" / "TesselSDKPlugins.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>plugins</key>\n"
              "\t<dict/>\n</dict>\n</plist>\n");
    return folder;
}

}  // namespace customizer::testing

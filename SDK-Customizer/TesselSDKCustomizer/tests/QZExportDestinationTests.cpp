// Which choices the export chooser takes and where each sends the bundle: an application's folder
// holding the editor's bundle (tool table and all) or that bundle itself, and nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "App/QZExportDestination.h"
#include "support/QZTestFolders.h"

namespace fs = std::filesystem;

namespace customizer {
namespace {

using testing::QZTemporaryFolder;

// Writes the bytes to the path and first creates any missing parent folders, so a row can build a
// file deep in a tree, such as App/TesselSDKResources.bundle/Colors.plist, in one call.
void put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    testing::writeFile(path, bytes);
}

void program(const fs::path& path)
{
    put(path, "#!/bin/sh\n");
    // owner_all gives the owner read, write and execute and leaves group and others with none, so
    // the script counts as an executable program.
    fs::permissions(path, fs::perms::owner_all);
}

// The application's program and the editor's bundle beside it.
void application(const fs::path& folder)
{
    program(folder / "photo-app");
    testing::makeEditorApplication(folder);
}

// One row of the table: make builds the tree under a fresh temporary folder, chosen is what the
// chooser returns, and exportsInto is the folder the export must go to, or null when the choice
// must be refused.
struct Choice {
    const char* name;
    std::function<void(const fs::path& root)> make;  // the tree below the temporary folder
    const char* chosen;                              // relative to the temporary folder
    const char* exportsInto;                         // relative folder, or null when refused
};

class QZExportDestinationTest : public ::testing::TestWithParam<Choice> {};

TEST_P(QZExportDestinationTest, TakesAnApplicationsFolderOrTheBundleAndNothingElse)
{
    const Choice& c = GetParam();
    QZTemporaryFolder root;
    c.make(root.path());
    QZCustomizerError error;
    // Both functions see the same path. The result's presence has to match the yes-or-no answer on
    // the next line, which is asked without an error out-parameter.
    const std::optional<std::string> folder = exportFolderForChosenItem(root / c.chosen, &error);
    EXPECT_EQ(isAcceptableExportChoice(root / c.chosen, nullptr), c.exportsInto != nullptr);
    if (c.exportsInto) {
        ASSERT_TRUE(folder) << error.description;
        // The expected folder is normalized before comparing. For the "App/" row the result must
        // be root/App, with no trailing slash left in it.
        EXPECT_EQ(fs::path(*folder), (root.path() / c.exportsInto).lexically_normal());
    } else {
        EXPECT_FALSE(folder) << *folder;
        // A refusal must fill the error with the customizer's domain, the no-resource-folder code
        // and a description that names the bundle but never mentions Xcode.
        EXPECT_EQ(error.domain, "TesselSDKCustomizer");
        EXPECT_EQ(error.code, QZNoResourceFolderFound);
        EXPECT_NE(error.description.find("TesselSDKResources.bundle"), std::string::npos) << error.description;
        EXPECT_EQ(error.description.find("Xcode"), std::string::npos) << error.description;
    }
}

// The lambda at the end turns each row's name into its test name. Every name must therefore be
// unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Choices, QZExportDestinationTest,
    ::testing::Values(
        Choice{"applicationFolder", [](const fs::path& r) { application(r / "App"); }, "App", "App"},
        Choice{"applicationFolderWithASlash", [](const fs::path& r) { application(r / "App"); }, "App/", "App"},
        Choice{"folderHoldingTheBundle", [](const fs::path& r) { testing::makeEditorApplication(r / "share/tessel"); },
               "share/tessel", "share/tessel"},
        Choice{"theBundle", [](const fs::path& r) { application(r / "App"); }, "App/TesselSDKResources.bundle", "App"},
        Choice{"theBundleWithASlash", [](const fs::path& r) { testing::makeEditorApplication(r / "Data"); },
               "Data/TesselSDKResources.bundle/", "Data"},
        // An export writes the theme alone: without the editor's bundle to re-theme, the editor
        // would find a bundle with no tools.
        Choice{"anApplicationsFolderWithoutTheBundle", [](const fs::path& r) { program(r / "App/photo-app"); }, "App",
               nullptr},
        Choice{"aBundleWithoutItsToolTable",
               [](const fs::path& r) {
                   program(r / "App/photo-app");
                   // The folder has the bundle's name and holds a plist, but it lacks the tool
                   // table that makeEditorApplication would add, so it is refused.
                   put(r / "App/TesselSDKResources.bundle/Colors.plist", "<plist version=\"1.0\"><dict/></plist>");
               },
               "App/TesselSDKResources.bundle", nullptr},
        Choice{"aDesktopIDEsProject",
               [](const fs::path& r) {
                   // The chosen item is the project folder itself. A sibling Resources folder does
                   // not make it acceptable.
                   fs::create_directories(r / "Project/App.xcodeproj");
                   fs::create_directories(r / "Project/TesselSDK/Resources");
               },
               "Project/App.xcodeproj", nullptr},
        Choice{"aFolderWithNoProgram", [](const fs::path& r) { put(r / "Documents/notes.txt", "not a program"); },
               "Documents", nullptr},
        Choice{"theProgramItself", [](const fs::path& r) { program(r / "App/photo-app"); }, "App/photo-app", nullptr},
        Choice{"aBundleThatIsAFile",
               [](const fs::path& r) { put(r / "App/TesselSDKResources.bundle", "not a folder"); },
               "App/TesselSDKResources.bundle", nullptr},
        // A link is written through to the bundle it names, so it must name the editor's.
        Choice{"aBundleThatIsALinkToTheEditorsBundle",
               [](const fs::path& r) {
                   testing::makeEditorApplication(r / "Elsewhere");
                   program(r / "App/photo-app");
                   // The link target is relative and resolves from App to
                   // root/Elsewhere/TesselSDKResources.bundle, which is the editor's bundle. The
                   // export folder is still App, where the link sits, not Elsewhere.
                   fs::create_directory_symlink("../Elsewhere/TesselSDKResources.bundle",
                                                r / "App/TesselSDKResources.bundle");
               },
               "App/TesselSDKResources.bundle", "App"},
        Choice{"aBundleThatIsALinkToAFolderWithoutAToolTable",
               [](const fs::path& r) {
                   // The link is absolute and names an empty folder, and App has no program. The
                   // choice is refused.
                   fs::create_directories(r / "Elsewhere/TesselSDKResources.bundle");
                   fs::create_directories(r / "App");
                   fs::create_directory_symlink(r / "Elsewhere/TesselSDKResources.bundle",
                                                r / "App/TesselSDKResources.bundle");
               },
               "App/TesselSDKResources.bundle", nullptr},
        Choice{"aBundleThatIsALinkToNothing",
               [](const fs::path& r) {
                   program(r / "App/photo-app");
                   // The target is never created, so the link dangles and must be refused rather
                   // than followed.
                   fs::create_directory_symlink(r / "Gone/TesselSDKResources.bundle",
                                                r / "App/TesselSDKResources.bundle");
               },
               "App/TesselSDKResources.bundle", nullptr},
        Choice{"nothingThere", [](const fs::path&) {}, "Gone", nullptr}),
    [](const ::testing::TestParamInfo<Choice>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace customizer

#include "App/QZExportDestination.h"

#include <filesystem>

#include "Export/QZEditorBundleCheck.h"

namespace fs = std::filesystem;

namespace customizer {

namespace {

constexpr const char* kNotABundleText =
    "The selected TesselSDKResources.bundle is not a folder (a file, or a link to nothing). Please "
    "select the folder of the application that shows the Tessel editor (the folder that holds its "
    "TesselSDKResources.bundle) or that bundle itself.";

// The chosen item without a trailing separator (choosers may give a folder that way).
fs::path itemPath(const std::string& chosenItem)
{
    fs::path item = fs::path(chosenItem).lexically_normal();
    if (!item.has_filename()) item = item.parent_path();
    return item;
}

// A folder, or a link to one: the export writes through the link to the folder it names.
bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::status(path, error));
}

}  // namespace

std::optional<std::string> exportFolderForChosenItem(const std::string& chosenItem, QZCustomizerError* error)
{
    auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (error) {
            *error = QZCustomizerError{};
            error->code = QZNoResourceFolderFound;
            error->description = why;
        }
        return std::nullopt;
    };
    const fs::path item = itemPath(chosenItem);
    const bool bundleChosen = item.filename() == kQZResourcesBundleName;
    if (bundleChosen && !isFolder(item)) return refuse(kNotABundleText);
    // The same refusals as the exporter's: the folder must hold the editor's bundle, tool table and all.
    const std::string folder = (bundleChosen ? item.parent_path() : item).string();
    if (std::optional<std::string> refusal = QZEditorBundleRefusal(folder)) return refuse(*refusal + ".");
    return folder;
}

bool isAcceptableExportChoice(const std::string& chosenItem, QZCustomizerError* error)
{
    return exportFolderForChosenItem(chosenItem, error).has_value();
}

}  // namespace customizer

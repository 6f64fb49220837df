#include "App/QZExportDestination.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace customizer {

namespace {

constexpr const char* kNotAnApplicationText =
    "The selected item is neither an application's folder nor a TesselSDKResources.bundle. Please select the "
    "folder of the application that shows the Tessel editor (the folder that holds its program, where "
    "TesselSDKResources.bundle goes) or that application's TesselSDKResources.bundle.";

// The chosen item without a trailing separator (choosers may give a folder that way).
fs::path itemPath(const std::string& chosenItem)
{
    fs::path item = fs::path(chosenItem).lexically_normal();
    if (!item.has_filename()) item = item.parent_path();
    return item;
}

// A real folder: a link is never written through.
bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

bool isProgram(const fs::directory_entry& entry)
{
    std::error_code error;
    if (!entry.is_regular_file(error)) return false;
    const fs::perms mode = entry.status(error).permissions();
    return (mode & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// A folder an application shows the editor from: it holds a program, or the bundle already.
bool isApplicationFolder(const fs::path& folder)
{
    if (!isFolder(folder)) return false;
    if (isFolder(folder / kQZResourcesBundleName)) return true;
    std::error_code error;
    for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error))
        if (isProgram(*entry)) return true;
    return false;
}

}  // namespace

std::optional<std::string> exportFolderForChosenItem(const std::string& chosenItem, QZCustomizerError* error)
{
    const fs::path item = itemPath(chosenItem);
    if (item.filename() == kQZResourcesBundleName && isFolder(item)) return item.parent_path().string();
    if (item.filename() != kQZResourcesBundleName && isApplicationFolder(item)) return item.string();
    if (error) {
        *error = QZCustomizerError{};
        error->code = QZNoResourceFolderFound;
        error->description = kNotAnApplicationText;
    }
    return std::nullopt;
}

bool isAcceptableExportChoice(const std::string& chosenItem, QZCustomizerError* error)
{
    return exportFolderForChosenItem(chosenItem, error).has_value();
}

}  // namespace customizer

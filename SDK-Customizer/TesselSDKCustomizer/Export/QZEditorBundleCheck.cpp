/*
 * Decides whether an export folder may be themed, and maps a command-line target to its export
 * folder. QZEditorBundleRefusal checks, in order, the folder, the bundle entry, its kind and the
 * tool table, and returns the first refusal as text. QZExportFolderOf works on the path text only.
 */
#include "Export/QZEditorBundleCheck.h"

#include <filesystem>

#include "Export/QZBundleFormat.h"

namespace fs = std::filesystem;

namespace customizer {

std::optional<std::string> QZEditorBundleRefusal(const std::string& exportFolder)
{
    std::error_code error;
    // status follows links and the error is swallowed, so a missing or unreadable folder is simply
    // not a folder.
    if (!fs::is_directory(fs::status(exportFolder, error)))
        return exportFolder + " is not a folder; export into the folder of the application that carries the "
                              "editor's TesselSDKResources.bundle";
    const fs::path bundle = fs::path(exportFolder) / kQZBundleFolderName;
    // symlink_status, so a dangling link counts as present and reaches the link-to-nothing message
    // below.
    if (!fs::exists(fs::symlink_status(bundle, error)))
        return exportFolder + " holds no TesselSDKResources.bundle to theme: an export changes only the theme's "
                              "files of the editor's bundle (its tools, strings and packs come with the editor), so "
                              "export into the folder of the application that carries it";
    if (!fs::is_directory(fs::status(bundle, error))) {
        if (fs::is_symlink(fs::symlink_status(bundle, error)) && !fs::exists(fs::status(bundle, error)))
            return bundle.string() + " is a link to nothing (" + fs::read_symlink(bundle, error).string() +
                   "), not the editor's bundle; export into the folder of the application that carries it";
        return bundle.string() + " is a file, not the editor's bundle (a folder); export into the folder of the "
                                 "application that carries it";
    }
    // is_regular_file follows links, so a linked tool table passes.
    if (!fs::is_regular_file(bundle / kQZToolTableFileName, error))
        return bundle.string() + " is not the editor's bundle: it has no tool table (" + kQZToolTableFileName +
               "); export into the folder of the application that carries the editor's bundle";
    return std::nullopt;
}

std::string QZExportFolderOf(const std::string& out)
{
    // Example: "out/TesselSDKResources.bundle/" has an empty filename, so parent_path gives
    // "out/TesselSDKResources.bundle", which matches and yields "out".
    fs::path item = fs::path(out).lexically_normal();
    if (!item.has_filename()) item = item.parent_path();
    // A non-matching path is returned exactly as given, not normalized.
    if (item.filename() != kQZBundleFolderName) return out;
    const fs::path parent = item.parent_path();
    // A bare "TesselSDKResources.bundle" has no parent, so the current folder is used.
    return parent.empty() ? "." : parent.string();
}

}  // namespace customizer

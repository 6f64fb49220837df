/*
 * Creates, names and removes one export's staging folder. make creates the root with mkdtemp under
 * the export folder, then its icons and images subfolders. The destructor removes the whole tree,
 * and inTheBundlesTerms rewrites staging paths in messages.
 */
#include "Export/QZExportStaging.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Export/QZBundleFormat.h"
#include "Model/QZLeftovers.h"

namespace customizer {

std::unique_ptr<QZExportStaging> QZExportStaging::make(const std::string& exportFolder, std::string* error)
{
    // The process id lets a later export tell a folder whose export was killed from a running one.
    std::string pattern =
        (std::filesystem::path(exportFolder) / (".TesselSDKCustomizerExport-" + QZWriterTag() + "XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the name needs a writable, NUL-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        // The person chose the export folder; the hidden folder's name would tell them nothing.
        if (error) *error = exportFolder + ": cannot write there (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::unique_ptr<QZExportStaging> staging(new QZExportStaging(name.data()));
    // Returning null here destroys staging, whose destructor removes the root already made.
    for (const std::string& folder : {staging->iconsFolder(), staging->imagesFolder()}) {
        std::error_code made;
        std::filesystem::create_directory(folder, made);
        if (made) {
            if (error) *error = folder + ": " + made.message();
            return nullptr;
        }
    }
    return staging;
}

std::string QZExportStaging::inTheBundlesTerms(const std::string& message, const std::string& bundle) const
{
    std::string said = message;
    // The subfolders are mapped before the root, so their paths become bundle paths rather than
    // export-folder paths.
    for (const std::string& folder : {iconsFolder(), imagesFolder(), bundleFolder(), previousBundleFolder()}) {
        // The search resumes past the inserted text so it is never rewritten again. Example:
        // "<root>/images/a.png: bad" becomes "<bundle>/a.png: bad".
        for (size_t at = said.find(folder); at != std::string::npos; at = said.find(folder, at + bundle.size()))
            said.replace(at, folder.size(), bundle);
    }
    // Any remaining root path is said as the export folder, the root's parent.
    const std::string exportFolder = std::filesystem::path(root_).parent_path().string();
    for (size_t at = said.find(root_); at != std::string::npos; at = said.find(root_, at + exportFolder.size()))
        said.replace(at, root_.size(), exportFolder);
    return said;
}

QZExportStaging::~QZExportStaging()
{
    // Errors are ignored because a destructor cannot report them.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string QZExportStaging::bundleFolder() const
{
    return root_ + "/" + kQZBundleFolderName;
}

}  // namespace customizer

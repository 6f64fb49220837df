// QZDefaultThemeImages OUT_FOLDER
// With the resource folder beside this program (as tessel-customizer-export reads it), writes what an export of the default theme puts in the bundle, every image of the 26 groups
// and "Colors.plist", flat into OUT_FOLDER (made when missing), uncompressed. The editor's build
// ships these as its own look, so the default theme exported over a shipped bundle changes
// nothing the editor draws. Exit 0 on success, 1 when the work fails, 2 for a malformed command
// line.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "Export/QZBundleFormat.h"
#include "Export/QZExportLists.h"
#include "Export/QZImageGroups.h"
#include "Model/QZApplicationResources.h"
#include "Model/QZCustomizationDefaults.h"
#include "Model/QZFileOperations.h"

using namespace customizer;

namespace {

int failure(const std::string& why)
{
    std::fprintf(stderr, "QZDefaultThemeImages: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: QZDefaultThemeImages OUT_FOLDER\n");
        return 2;
    }
    const std::string resources = QZApplicationResourcesFolder(), out = argv[1];

    std::string error;
    std::optional<QZExportLists> lists = QZExportLists::read(resources, &error);
    if (!lists) return failure(error);
    std::optional<QZCustomizationDefaults> defaults = QZCustomizationDefaults::readFromFile(
        QZApplicationResourcePath(resources, kQZCustomizationDefaultsFileName), &error);
    if (!defaults) return failure(error);
    const OverallAppearance theme = defaults->appearance();

    std::error_code folderError;
    std::filesystem::create_directories(out, folderError);
    if (folderError) return failure(out + ": " + folderError.message());
    const QZExportContext context{theme, lists->iconNames, lists->colorNames};
    for (const QZImageGroup& group : QZImageGroups())
        if (!group.write(context, out, &error)) return failure(error);
    if (!QZWriteFileAtomically((std::filesystem::path(out) / kQZColorsFileName).string(), QZColorsPropertyList(theme),
                               &error))
        return failure(error);
    return 0;
}

// tessel-customizer-export [--theme FILE] [--no-compress] --out DIR
// Exports the theme in FILE (default: the built-in default theme) into DIR/TesselSDKResources.bundle
// (DIR may name that bundle itself, as the window's chooser takes it),
// the editor's bundle DIR must already hold (its tool table and all; an export writes only the
// theme's files), with the customizer's resources beside this program. Notices and errors go to
// stderr, progress to the customizer's log; stdout holds one line, the bundle's final status. Exit 0
// on success, 1 when the export fails or is refused (nothing half-written left in DIR, nothing made
// where there is no bundle), 2 for a malformed command line (--help: the usage on stdout, exit 0). Never touches the user's theme store.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine/QZExportCommandLine.h"
#include "Export/QZEditorBundleCheck.h"
#include "Export/QZImageSaver.h"
#include "Model/QZApplicationResources.h"
#include "Model/QZCustomizationDefaults.h"
#include "Model/QZThemeDatabase.h"
#include "Render/NSLog.h"

using namespace customizer;

namespace {

// Progress goes to the log: a person reads the final status, and stderr keeps what went wrong.
class ProgressInTheLog : public QZImageSaverDelegate {
public:
    void imageSaverFinishedSavingImageGroup(QZImageSaver&, int64_t saved, int64_t total) override
    {
        NSLog("%ld / %ld Image Groups Saved", long(saved), long(total));
    }
    void imageSaverFinishedSavingAllImages(QZImageSaver&) override { NSLog("Saving Completed."); }
    void imageSaverFinishedCrushingImage(QZImageSaver&, int64_t crushed, int64_t total) override
    {
        NSLog("%ld / %ld Images Compressed", long(crushed), long(total));
    }
    void imageSaverFinishedCrushingAllImages(QZImageSaver&) override { NSLog("Compression Completed."); }
};

int failure(const std::string& why)
{
    std::fprintf(stderr, "tessel-customizer-export: %s\n", why.c_str());
    return 1;
}

std::optional<OverallAppearance> readTheme(const QZExportOptions& options, const std::string& resources,
                                           std::string* error)
{
    if (options.themeFile) {
        // Said in a person's words: which file, and what is wrong with it.
        const std::string& file = *options.themeFile;
        std::error_code statusError;
        const std::filesystem::file_status status = std::filesystem::status(file, statusError);
        if (!std::filesystem::exists(status)) {
            if (error) *error = "--theme " + file + ": no such file";
            return std::nullopt;
        }
        if (!std::filesystem::is_regular_file(status)) {
            if (error) *error = "--theme " + file + ": not a theme file (not a regular file)";
            return std::nullopt;
        }
        std::optional<OverallAppearance> theme = QZReadThemeFile(file, error);
        if (!theme && error) *error = "--theme " + file + ": not a theme file saved by the customizer (" + *error + ")";
        return theme;
    }
    std::optional<QZCustomizationDefaults> defaults = QZCustomizationDefaults::readFromFile(
        QZApplicationResourcePath(resources, kQZCustomizationDefaultsFileName), error);
    if (!defaults) return std::nullopt;
    return defaults->appearance();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    std::optional<QZExportOptions> options =
        QZParseExportCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "tessel-customizer-export: %s\n%s\n", error.c_str(), kQZExportUsage);
        return 2;
    }
    if (options->help) {
        std::printf("%s\n", kQZExportUsage);
        return 0;
    }
    std::string resources = QZApplicationResourcesFolder();
    std::optional<QZExportLists> lists = QZExportLists::read(resources, &error);
    if (!lists) return failure(error);
    std::optional<OverallAppearance> theme = readTheme(*options, resources, &error);
    if (!theme) return failure(error);

    QZImageSaver saver(std::move(*theme), std::move(*lists));
    ProgressInTheLog progress;
    saver.setDelegate(&progress);
    QZExportResult result = saver.saveImages(QZExportFolderOf(options->exportFolder), options->compress);
    if (!result.succeeded()) return failure(result.error);
    if (!result.compressionNotice.empty())
        std::fprintf(stderr, "tessel-customizer-export: %s\n", result.compressionNotice.c_str());
    std::printf("%s\n", result.status.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

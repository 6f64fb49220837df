#pragma once
// The application's presenter: the menu actions (save and open a theme file, export), the
// choosers and their validation, and the export on one worker thread while the window shows its
// progress. The export chooser, and the export after it, disable the open, save and export
// actions until the export ends or the chooser is cancelled. Main thread only, but for the
// worker, whose reports reach the main thread through the main loop.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "App/QZDialogs.h"
#include "App/QZMainLoop.h"
#include "App/QZMasterViewController.h"
#include "App/QZExportDestination.h"
#include "App/QZUserDefaults.h"
#include "Export/QZImageSaver.h"
#include "Model/QZCustomizationDataManager.h"

namespace customizer {

inline constexpr const char* kQZExportPanelID = "exportPanelID";
inline constexpr const char* kQZOpenPanelID = "openPanelID";
inline constexpr const char* kQZExportChooserTitle = "Apply to Project";
inline constexpr const char* kQZExportChooserInstruction =
    "Select the folder of the application that shows the Tessel editor (the folder that holds its "
    "TesselSDKResources.bundle, beside its program), or that TesselSDKResources.bundle.";
// Headings of the chooser's refusals; the reason, naming what was chosen, goes below.
inline constexpr const char* kQZExportFolderRefusedTitle = "The theme cannot be applied there.";
inline constexpr const char* kQZNotAThemeFileTitle = "Not a theme file.";
inline constexpr const char* kQZSaveFailedText =
    "The customization configuration file could not be saved. Please try again.";
inline constexpr const char* kQZUncompressedTitle = "The images of the bundle are not compressed.";
inline constexpr const char* kQZExportFailedTitle = "The bundle could not be exported; it was left as it was.";
inline constexpr const char* kQZExportedTitle = "The bundle was exported.";
inline constexpr const char* kQZCloseDuringExportTitle = "An export is running.";
inline constexpr const char* kQZCloseDuringExportText =
    "Stop it and close? The bundle will be left as it was. (Cancel lets the export finish.)";
inline constexpr const char* kQZExportFinishedBeforeStopTitle =
    "The export had already finished: the new bundle is in place.";

class QZAppDelegate {
public:
    // Runs one export on the worker thread: the theme copied on the main thread, the saver
    // reporting to the delegate. The default makes a QZImageSaver over the resource lists.
    using ExportRunner = std::function<QZExportResult(const OverallAppearance& theme, QZImageSaverDelegate& delegate,
                                                      const std::string& exportFolder, bool crush)>;

    QZAppDelegate(QZDialogs& dialogs, QZMainLoop& mainLoop, QZUserDefaults& defaults,
                  QZCustomizationDataManager& dataManager, ExportRunner runExport);
    ~QZAppDelegate();  // joins a running export

    void setMasterViewController(QZMasterViewController* master) { masterViewController_ = master; }
    // Told whenever the open, save and export actions become enabled or disabled.
    void setActionsEnabledHandler(std::function<void(bool)> handler) { actionsEnabledChanged_ = std::move(handler); }

    void saveConfiguration();
    void openConfiguration();
    void exportBundle();

    bool isExporting() const { return isExporting_; }
    bool validateMenuItem() const { return !isExporting_; }
    // The chooser's acceptance of a chosen item, told apart by the chooser's identifier; a refusal
    // fills the error (code 1 for the export, 3 for a theme file).
    bool panelValidateURL(const std::string& identifier, const std::string& path, QZCustomizerError* error) const;

    // Ends a worker still running (the GTK layer calls this when the main loop quits).
    void joinExport();

    // The window is asked to close: at once when no export runs; during one, the person is asked
    // whether to stop it. Stopped, the export ends at its next step leaving the bundle as it was,
    // and then `close` runs; if it had already swapped the new bundle in (or failed), the person is
    // told so first. Kept, nothing happens. Ended before the answer, the question is taken back,
    // the export's end is told and `close` runs once that alert is dismissed. Asked again while
    // the question is open or the export is stopping, nothing more is asked.
    void closeRequested(std::function<void()> close);

private:
    void setIsExporting(bool exporting);
    void runExportChooser();
    void runOpenChooser();
    void writeThemeFile(const std::string& path);
    void startExport(const std::string& exportFolder);
    void finishExport(const QZExportResult& result);

    QZDialogs& dialogs_;
    QZMainLoop& mainLoop_;
    QZUserDefaults& defaults_;
    QZCustomizationDataManager& dataManager_;
    ExportRunner runExport_;
    QZMasterViewController* masterViewController_ = nullptr;
    std::function<void(bool)> actionsEnabledChanged_;
    bool isExporting_ = false;
    std::thread worker_;
    std::string exportedBundle_;  // the bundle the running export writes, as the person chose it
    std::atomic<bool> stopRequested_{false};
    std::function<void()> closeAfterExport_;  // set when the person stopped the export to close
    // "Stop it and close?" while it is open: how to take it back, and the close it was asked for.
    struct ClosingQuestion {
        QZDialogs::Withdrawal withdraw;
        std::function<void()> close;
    } closeQuestion_;
    // Posted ends of an export find it gone once this delegate is (a window closed meanwhile).
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The default runner: a QZImageSaver over the lists of the resource folder.
QZAppDelegate::ExportRunner QZDefaultExportRunner(std::string resourcesFolder);

}  // namespace customizer

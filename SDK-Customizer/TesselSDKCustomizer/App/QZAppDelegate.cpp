#include "App/QZAppDelegate.h"

#include <filesystem>
#include <utility>

#include "Render/NSLog.h"

namespace customizer {

namespace {

// The progress view's reports, passed on, and the one question the window asks of an export:
// whether to stop.
class StoppableReports : public QZImageSaverDelegate {
public:
    StoppableReports(QZImageSaverDelegate& reports, const std::atomic<bool>& stop) : reports_(reports), stop_(stop) {}
    void imageSaverFinishedSavingImageGroup(QZImageSaver& s, int64_t saved, int64_t total) override
    {
        reports_.imageSaverFinishedSavingImageGroup(s, saved, total);
    }
    void imageSaverFinishedSavingAllImages(QZImageSaver& s) override { reports_.imageSaverFinishedSavingAllImages(s); }
    void imageSaverFinishedCrushingImage(QZImageSaver& s, int64_t crushed, int64_t total) override
    {
        reports_.imageSaverFinishedCrushingImage(s, crushed, total);
    }
    void imageSaverFinishedCrushingAllImages(QZImageSaver& s) override { reports_.imageSaverFinishedCrushingAllImages(s); }
    bool imageSaverShouldStop(QZImageSaver&) override { return stop_.load(); }

private:
    QZImageSaverDelegate& reports_;
    const std::atomic<bool>& stop_;
};

}  // namespace

QZAppDelegate::QZAppDelegate(QZDialogs& dialogs, QZMainLoop& mainLoop, QZUserDefaults& defaults,
                             QZCustomizationDataManager& dataManager, ExportRunner runExport)
    : dialogs_(dialogs), mainLoop_(mainLoop), defaults_(defaults), dataManager_(dataManager),
      runExport_(std::move(runExport))
{
}

QZAppDelegate::~QZAppDelegate()
{
    joinExport();
}

void QZAppDelegate::joinExport()
{
    if (worker_.joinable()) worker_.join();
}

void QZAppDelegate::setIsExporting(bool exporting)
{
    isExporting_ = exporting;
    if (actionsEnabledChanged_) actionsEnabledChanged_(!exporting);
}

void QZAppDelegate::saveConfiguration()
{
    if (isExporting_) return;
    QZDialogs::Chooser chooser;
    chooser.title = "Save Customization Configuration";
    chooser.prompt = "Save";
    chooser.allowedTypes = {"tslcst"};
    chooser.saves = true;
    dialogs_.runChooser(chooser, [this](std::optional<std::string> path) {
        if (!path) return;
        if (std::filesystem::path(*path).extension() == ".tslcst") {
            writeThemeFile(*path);  // the chooser asked before a namesake was replaced
            return;
        }
        // The chooser saw the name without its extension and so asked nothing: the name the file
        // takes is asked about here.
        *path += ".tslcst";
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ignored))) {
            writeThemeFile(*path);
            return;
        }
        const std::string name = std::filesystem::path(*path).filename().string();
        dialogs_.showConfirmation("\u201c" + name + "\u201d already exists. Replace it?",
                                  "A file of that name is already in " +
                                      std::filesystem::path(*path).parent_path().string() +
                                      ". Replacing it overwrites its contents. (Cancel keeps it as it is.)",
                                  [this, path = *path](bool replace) {
                                      if (replace) writeThemeFile(path);
                                  });
    });
}

void QZAppDelegate::writeThemeFile(const std::string& path)
{
    if (const auto error = dataManager_.saveDatabaseFileToPath(path)) dialogs_.showAlert(kQZSaveFailedText, error->reason);
}

void QZAppDelegate::openConfiguration()
{
    if (isExporting_) return;
    runOpenChooser();
}

void QZAppDelegate::runOpenChooser()
{
    QZDialogs::Chooser chooser;
    chooser.identifier = kQZOpenPanelID;
    chooser.title = "Open Customization Configuration";
    chooser.prompt = "Open";
    chooser.allowedTypes = {"tslcst"};
    dialogs_.runChooser(chooser, [this](std::optional<std::string> path) {
        if (!path) return;
        QZCustomizerError refusal;
        if (!panelValidateURL(kQZOpenPanelID, *path, &refusal)) {
            // A GTK chooser cannot stay open on a refused choice: tell why, and ask again once the
            // reason is dismissed (never a chooser over an alert).
            dialogs_.showAlert(kQZNotAThemeFileTitle, *path + "\n" + refusal.description, [this] { runOpenChooser(); });
            return;
        }
        if (const auto error = dataManager_.loadDatabaseFileFromPath(*path))
            dialogs_.showAlert(error->message, error->reason.empty() ? *path : error->reason);
    });
}

bool QZAppDelegate::panelValidateURL(const std::string& identifier, const std::string& path,
                                     QZCustomizerError* error) const
{
    if (identifier == kQZExportPanelID) return isAcceptableExportChoice(path, error);
    if (identifier == kQZOpenPanelID) {
        std::string why;
        if (dataManager_.validateDatabaseFileAtPath(path, &why)) return true;
        if (error)
            *error = QZCustomizerError{kQZCustomizerErrorDomain, QZInvalidCustomizationFile,
                                       kQZInvalidCustomizationFileText};
        return false;
    }
    return true;
}

void QZAppDelegate::exportBundle()
{
    if (isExporting_) return;
    setIsExporting(true);
    runExportChooser();
}

void QZAppDelegate::runExportChooser()
{
    QZDialogs::Chooser chooser;
    chooser.identifier = kQZExportPanelID;
    chooser.title = kQZExportChooserTitle;
    chooser.instruction = kQZExportChooserInstruction;
    chooser.prompt = "Select";
    chooser.selectsFolders = true;
    dialogs_.runChooser(chooser, [this](std::optional<std::string> path) {
        if (!path) {
            setIsExporting(false);
            return;
        }
        QZCustomizerError refusal;
        const std::optional<std::string> folder = exportFolderForChosenItem(*path, &refusal);
        if (!folder) {
            // A GTK chooser cannot stay open on a refused choice: tell why, and ask again once the
            // reason is dismissed (never a chooser over an alert).
            dialogs_.showAlert(kQZExportFolderRefusedTitle, refusal.description, [this] { runExportChooser(); });
            return;
        }
        NSLog("Full Export path: %s", folder->c_str());
        startExport(*folder);
    });
}

void QZAppDelegate::startExport(const std::string& exportFolder)
{
    joinExport();
    if (masterViewController_) masterViewController_->setExporting(true);
    QZImageSaverDelegate* delegate =
        masterViewController_ ? masterViewController_->currentExportViewController() : nullptr;
    static QZImageSaverDelegate silent;
    QZImageSaverDelegate& reports = delegate ? *delegate : silent;
    const bool crush = !defaults_.boolForKey(COMPRESS_PNGS_DISABLED_KEY);
    OverallAppearance theme = dataManager_.overallAppearance();
    exportedBundle_ = (std::filesystem::path(exportFolder) / kQZResourcesBundleName).string();
    stopRequested_ = false;
    worker_ = std::thread([this, theme = std::move(theme), &reports, exportFolder, crush,
                           alive = std::weak_ptr<int>(alive_)] {
        StoppableReports stoppable(reports, stopRequested_);
        QZExportResult result = runExport_(theme, stoppable, exportFolder, crush);
        mainLoop_.post([this, alive, result = std::move(result)] {
            if (alive.lock()) finishExport(result);
        });
    });
}

void QZAppDelegate::closeRequested(std::function<void()> close)
{
    if (!isExporting_ || !worker_.joinable()) {
        close();
        return;
    }
    // Asked already and not yet answered, or answered Stop: the export's end closes.
    if (closeQuestion_.withdraw || closeAfterExport_) return;
    auto answered = std::make_shared<bool>(false);
    QZDialogs::Withdrawal withdraw =
        dialogs_.showConfirmation(kQZCloseDuringExportTitle, kQZCloseDuringExportText, [this, close, answered](bool stop) {
            *answered = true;
            closeQuestion_ = {};
            if (!stop) return;
            // The export stops at its next step; its end, queued behind its last reports, closes.
            closeAfterExport_ = close;
            stopRequested_ = true;
        });
    // Open until answered: if the export ends first, the question no longer holds (finishExport).
    if (!*answered) closeQuestion_ = {std::move(withdraw), std::move(close)};
}

void QZAppDelegate::finishExport(const QZExportResult& result)
{
    joinExport();
    if (masterViewController_) masterViewController_->setExporting(false);
    setIsExporting(false);
    if (std::function<void()> close = std::exchange(closeAfterExport_, {})) {
        if (result.stopped) {
            NSLog("%s", kQZExportStoppedText);
            close();
        } else if (!result.succeeded()) {
            dialogs_.showAlert(kQZExportFailedTitle, result.error, close);
        } else {
            dialogs_.showAlert(kQZExportFinishedBeforeStopTitle, "", close);
        }
        return;
    }
    // The export ended under "Stop it and close?", unanswered: the question goes, the end is told
    // in its place, and the window closes once that is read, as the person asked.
    std::function<void()> closeAsked;
    if (closeQuestion_.withdraw) {
        ClosingQuestion question = std::exchange(closeQuestion_, {});
        if (question.withdraw) question.withdraw();
        closeAsked = std::move(question.close);
    }
    if (!result.succeeded())
        dialogs_.showAlert(kQZExportFailedTitle, result.error, closeAsked);
    else if (!result.compressionNotice.empty())
        dialogs_.showAlert(kQZUncompressedTitle, result.compressionNotice, closeAsked);
    else  // a clear end: the progress is gone, and where the bundle went is said
        dialogs_.showAlert(kQZExportedTitle, exportedBundle_, closeAsked);
}

QZAppDelegate::ExportRunner QZDefaultExportRunner(std::string resourcesFolder)
{
    return
        [resourcesFolder = std::move(resourcesFolder)](const OverallAppearance& theme, QZImageSaverDelegate& delegate,
                                                       const std::string& exportFolder, bool crush) {
            std::string why;
            std::optional<QZExportLists> lists = QZExportLists::read(resourcesFolder, &why);
            if (!lists) return QZExportResult{"", why, ""};
            QZImageSaver saver(theme, std::move(*lists));
            saver.setDelegate(&delegate);
            return saver.saveImages(exportFolder, crush);
        };
}

}  // namespace customizer

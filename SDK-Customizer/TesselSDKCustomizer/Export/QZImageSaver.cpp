#include "Export/QZImageSaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "Export/QZBundleFormat.h"
#include "Export/QZBundleSwap.h"
#include "Export/QZEditorBundleCheck.h"
#include "Export/QZExportStaging.h"
#include "Export/QZImageGroups.h"
#include "Model/QZFileOperations.h"
#include "Model/QZFileReplacement.h"
#include "Model/QZLeftovers.h"
#include "Render/NSLog.h"

namespace customizer {
namespace {

namespace fs = std::filesystem;

// The regular files at the top level of the folder, sorted by name.
std::optional<std::vector<std::string>> filesIn(const std::string& folder, std::string* error)
{
    std::vector<std::string> names;
    std::error_code listed;
    for (fs::directory_iterator entry(folder, listed), end; !listed && entry != end; entry.increment(listed))
        if (entry->is_regular_file()) names.push_back(entry->path().filename().string());
    if (listed) {
        if (error) *error = folder + ": " + listed.message();
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The list as the platform describes an array of strings.
std::string describe(const std::vector<std::string>& names)
{
    std::string text = "(";
    for (size_t i = 0; i < names.size(); ++i) text += std::string(i ? "," : "") + "\n    \"" + names[i] + "\"";
    return text + "\n)";
}

// Everything written so far on its way to the disk, before the bundle points at it.
void syncFileSystemOf(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

// The staged bundle folder takes the earlier bundle's mode and owner, as a file replaced does.
bool keepModeAndOwnerOf(const std::string& earlier, const std::string& staged, std::string* error)
{
    const int fd = ::open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = staged + ": " + std::strerror(errno);
        return false;
    }
    const bool kept = QZTakeModeAndOwner(fd, earlier, error);
    ::close(fd);
    return kept;
}

}  // namespace

QZImageSaver::QZImageSaver(OverallAppearance theme, QZExportLists lists)
    : theme_(std::move(theme)), lists_(std::move(lists))
{
}

void QZImageSaver::reportSave()
{
    ++imageGroupsSaved_;
    if (delegate_) delegate_->imageSaverFinishedSavingImageGroup(*this, imageGroupsSaved_, totalImageGroupsToSave_);
}

void QZImageSaver::reportFinishedSaving()
{
    if (delegate_) delegate_->imageSaverFinishedSavingAllImages(*this);
}

void QZImageSaver::reportCrush()
{
    ++imagesCrushed_;
    if (delegate_) delegate_->imageSaverFinishedCrushingImage(*this, imagesCrushed_, totalImagesToCrush_);
}

void QZImageSaver::reportFinishedCrushing()
{
    if (delegate_) delegate_->imageSaverFinishedCrushingAllImages(*this);
}

bool QZImageSaver::shouldStop()
{
    if (!stopped_ && delegate_ && delegate_->imageSaverShouldStop(*this)) stopped_ = true;
    return stopped_;
}

bool QZImageSaver::writeGroups(const std::string& iconsFolder, const std::string& imagesFolder, std::string* error)
{
    QZExportContext context{theme_, lists_.iconNames, lists_.colorNames};
    bool first = true;
    for (const QZImageGroup& group : QZImageGroups()) {
        if (!group.write(context, first ? iconsFolder : imagesFolder, error)) return false;
        first = false;
        reportSave();
        if (shouldStop()) {
            *error = kQZExportStoppedText;
            return false;
        }
    }
    return true;
}

bool QZImageSaver::saveExportFile(const std::string& bundleFolder, const std::string& status, std::string* error)
{
    return QZWriteFileAtomically((fs::path(bundleFolder) / kQZStatusFileName).string(), QZStatusPropertyList(status),
                                 error);
}

bool QZImageSaver::saveColorsPlist(const std::string& bundleFolder, std::string* error)
{
    return QZWriteFileAtomically((fs::path(bundleFolder) / kQZColorsFileName).string(), QZColorsPropertyList(theme_),
                                 error);
}

bool QZImageSaver::moveIntoBundle(const std::string& from, const std::string& bundleFolder, std::string* error)
{
    std::optional<std::vector<std::string>> names = filesIn(from, error);
    if (!names) return false;
    for (const std::string& name : *names)
        if (!QZRenameFile((fs::path(from) / name).string(), (fs::path(bundleFolder) / name).string(), error))
            return false;
    return true;
}

std::optional<std::string> QZImageSaver::crushPngs(const std::string& folder)
{
    imagesCrushed_ = 0;
    totalImagesToCrush_ = 0;
    std::string error;
    std::optional<std::vector<std::string>> files = filesIn(folder, &error);
    if (!files) return "The images stay uncompressed: " + error;
    std::vector<std::string> pngs;
    for (const std::string& name : *files)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) pngs.push_back(name);
    NSLog("%s", describe(pngs).c_str());
    totalImagesToCrush_ = int64_t(pngs.size());
    for (const std::string& name : pngs) {
        if (std::optional<std::string> failure = compressor_.compress((fs::path(folder) / name).string())) {
            std::string notice =
                "The images stay uncompressed: " + compressor_.program() + " failed on " + name + ": " + *failure;
            NSLog("%s", notice.c_str());
            return notice;
        }
        reportCrush();
        if (shouldStop()) return std::nullopt;
    }
    return std::nullopt;
}

QZExportResult QZImageSaver::saveImages(const std::string& exportFolder, bool crush)
{
    imageGroupsSaved_ = 0;
    imagesCrushed_ = 0;
    totalImagesToCrush_ = 0;
    totalImageGroupsToSave_ = kQZImageGroupCount;
    stopped_ = false;
    QZExportResult result;
    std::string error;
    auto fail = [&](const std::string& why) {
        NSLog("The export failed: %s", why.c_str());
        result.error = why;
        result.stopped = stopped_;
        return result;
    };

    // A bundle that is a symbolic link is written through: the folder it names takes the new
    // bundle, staged beside it (one file system), and the link stays (Model/QZFileReplacement.h).
    const std::string named = (fs::path(exportFolder) / kQZBundleFolderName).string();
    // The sweeps first: they put back a bundle a kill left aside, which the check then finds; beside
    // what a link leads to first, whose name the bundle put back there takes.
    std::error_code folderError;
    auto sweep = [&](const std::string& target) {
        const std::string folder = QZParentFolder(target);
        if (fs::is_directory(fs::status(folder, folderError)))
            QZExportStaging::sweep(folder, fs::path(target).filename().string());
    };
    std::string missing;
    std::optional<std::string> followed = QZFollowLinks(named, &error, &missing);
    // A link whose bundle a killed export left aside leads to nothing until that sweep puts it back.
    if (!followed && !missing.empty()) {
        sweep(missing);
        followed = QZFollowLinks(named, &error);
    } else if (followed && *followed != named) {
        sweep(*followed);
    }
    const bool exportFolderIsFolder = fs::is_directory(fs::status(exportFolder, folderError));
    if (exportFolderIsFolder) QZExportStaging::sweep(exportFolder, kQZBundleFolderName);
    if (!followed && exportFolderIsFolder) return fail(error);
    const std::string bundle = followed.value_or(named);
    const std::string bundleFolder = QZParentFolder(bundle);
    if (std::optional<std::string> refusal = QZEditorBundleRefusal(exportFolder)) return fail(*refusal);
    // Versions that wrote the lists straight into the bundle may have left their temporaries there:
    // they go before the bundle's other files are carried over.
    QZSweepLeftoverFiles(bundle, {QZHiddenPrefixFor(bundle + "/" + kQZColorsFileName),
                                  QZHiddenPrefixFor(bundle + "/" + kQZStatusFileName)});
    const std::string linkMoved = named + " came to name another folder during the export";
    auto linkStillLeadsThere = [&] { return QZFollowLinks(named, nullptr) == bundle; };
    std::unique_ptr<QZExportStaging> staging = QZExportStaging::make(bundleFolder, &error);
    auto failBeforeTheBundle = [&](const std::string& why) {
        const std::string said = staging ? staging->inTheBundlesTerms(why, bundle) : why;
        staging.reset();
        return fail(said);
    };
    if (!staging || !writeGroups(staging->iconsFolder(), staging->imagesFolder(), &error))
        return failBeforeTheBundle(error);
    reportFinishedSaving();

    std::string status = UncompressedStatus;
    if (crush) {
        std::optional<std::string> notice = crushPngs(staging->imagesFolder());
        reportFinishedCrushing();
        if (notice)  // naming the image's place in the bundle, never the staging folder
            result.compressionNotice = staging->inTheBundlesTerms(*notice, bundle);
        else
            status = CompletedStatus;
    }
    if (shouldStop()) return failBeforeTheBundle(kQZExportStoppedText);

    // The new bundle is assembled whole beside the images, the earlier one's other files kept in
    // it, and swapped in by renaming folders: a kill leaves the earlier bundle or the new one.
    if (!linkStillLeadsThere()) return failBeforeTheBundle(linkMoved);
    std::error_code ignored;
    const bool earlierBundle = fs::exists(fs::symlink_status(bundle, ignored));
    const std::string staged = staging->bundleFolder();
    fs::create_directory(staged, folderError);
    if (folderError) return failBeforeTheBundle(staged + ": " + folderError.message());
    if (!keepModeAndOwnerOf(bundle, staged, &error) || !saveExportFile(staged, BeganStatus, &error) ||
        !moveIntoBundle(staging->iconsFolder(), staged, &error) ||
        !moveIntoBundle(staging->imagesFolder(), staged, &error) || !saveColorsPlist(staged, &error) ||
        (earlierBundle && !QZCarryOverBundleFiles(bundle, staged, &error)) || !saveExportFile(staged, status, &error))
        return failBeforeTheBundle(error);
    syncFileSystemOf(staging->root());

    if (!linkStillLeadsThere()) return failBeforeTheBundle(linkMoved);
    if (shouldStop()) return failBeforeTheBundle(kQZExportStoppedText);
    if (!QZSwapBundleIn(staged, bundle, staging->previousBundleFolder(), &error)) return failBeforeTheBundle(error);
    QZSyncFolder(bundleFolder, nullptr);
    result.status = status;
    return result;
}

}  // namespace customizer

#include "TesselContentCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Dispatch/DispatchClock.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Files/FileLeftovers.h"
#include "Files/FilePartial.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/store/QZContentPackUpdate.h"
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"
#include "TesselSDK/remote/messages/QZMessage.h"
#include "TesselSDK/remote/messages/QZMessageUpdate.h"
#include "TesselSDK/remote/messages/QZMessageView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageCodecs.h"
#include "UIKit/UIWindow.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

namespace tessel {

namespace tessel_content {

namespace {

// Long enough for every request's own limits to end it first (a thumbnail archive may take up to
// 1800 s in all, documents 300 s).
constexpr double kWaitLimit = 1900;

// The thumbnail downloads running now; the update starts its own before it ends.
std::vector<std::shared_ptr<QZContentPackResourceProvider>> thumbnailDownloads()
{
    std::vector<std::shared_ptr<QZContentPackResourceProvider>> downloading;
    for (const auto& pack : QZTesselContentManager::sharedManager()->contentPacks())
        if (pack->thumbnailResourceProvider()->isDownloading())
            downloading.push_back(pack->thumbnailResourceProvider());
    return downloading;
}

// Whether any of them still runs, dropping those that ended: a few checks per pumped event,
// however many packs there are.
bool anyStillDownloading(std::vector<std::shared_ptr<QZContentPackResourceProvider>>& downloads)
{
    while (!downloads.empty() && !downloads.back()->isDownloading()) downloads.pop_back();
    return !downloads.empty();
}

// "2027-01-15 08:20:00 UTC"
std::string utcDate(double secondsSince1970)
{
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// Thumbnails do not decide an update (the pack screens ask for them again), but a person running
// one hears of each that failed.
std::shared_ptr<NSObject> warnOfFailedThumbnails()
{
    return NSNotificationCenter::defaultCenter()->addObserverForName(
        kQZResourceProviderDidFail, nullptr, [](const std::shared_ptr<NSNotification>& notification) {
            auto provider = std::dynamic_pointer_cast<QZContentPackResourceProvider>(notification->object());
            if (!provider || provider->resourceProviderType() != QZContentPackResourceProviderTypeThumbnail) return;
            std::fprintf(stderr, "tessel_content: warning: the thumbnails of %s were not downloaded: %s\n",
                         provider->contentPackIdentifier().c_str(),
                         describeDownloadError(provider->lastDownloadError()).c_str());
        });
}

}  // namespace

std::string describeDownloadError(const std::shared_ptr<NSError>& error)
{
    if (!error) return "unknown error";
    if (error->domain() == kQZDownloadValidationErrorDomain) {
        // The validation's own sentence names the entry refused and why.
        const std::string why = error->userInfo()[NSLocalizedDescriptionKey].stringValue();
        return "the archive is incomplete or damaged (" +
               (why.empty() ? std::string("no \"status\": \"OK\", a bad entry, or too large") : why) + ")";
    }
    return error->localizedDescription();
}

bool contentStoreIsUsable()
{
    const std::shared_ptr<QZTesselContentManager> manager = QZTesselContentManager::sharedManager();
    const std::string failure = manager->storeFailure();
    if (failure.empty()) return true;
    // The store's own warning already said why, in one line: a second would say it again.
    if (!manager->storeFailureSaid())
        std::fprintf(stderr, "tessel_content: the content store cannot be used: %s\n", failure.c_str());
    return false;
}

std::string packLine(QZContentPack& pack)
{
    const std::string version = pack.packVersion();
    // Shipped packs carry their images in the editor's bundle and need no download.
    const char* images =
        pack.assetsAvailableForHighResUse() ? "installed"
        : pack.highResolutionResourceProvider()->state() == QZContentPackResourceProviderStateDownloading
            ? "downloading"
            : "not downloaded";
    return pack.identifier() + " " + (version.empty() ? "-" : version) + " " + images;
}

void printInstalledPacks()
{
    std::vector<std::shared_ptr<QZContentPack>> packs;
    for (const auto& pack : QZTesselContentManager::sharedManager()->contentPacks())
        if (!pack->valueForKey("shouldDelete").boolValue()) packs.push_back(pack);
    std::sort(packs.begin(), packs.end(),
              [](const auto& a, const auto& b) { return a->identifier() < b->identifier(); });
    std::printf("%s\n", kPackListHeader);
    for (const auto& pack : packs) std::printf("%s\n", packLine(*pack).c_str());
    std::fflush(stdout);
}

int runUpdate(const Options&, const std::vector<std::string>&)
{
    if (!contentStoreIsUsable()) return kExitFailure;
    auto update = QZContentPackUpdate::sharedUpdate();
    const std::uint64_t before = update->lastResult().sequence;
    std::shared_ptr<NSObject> thumbnailWarnings = warnOfFailedThumbnails();
    update->updateContentPacks();
    if (!DispatchRunLoop::runUntil([&] { return update->lastResult().sequence != before; }, kWaitLimit)) {
        std::fprintf(stderr, "tessel_content: the update did not end\n");
        return kExitFailure;
    }
    // The thumbnail downloads the update started end before the packs are listed; the failure
    // notices of the last ones are queued behind their ends.
    std::vector<std::shared_ptr<QZContentPackResourceProvider>> downloads = thumbnailDownloads();
    DispatchRunLoop::runUntil([&] { return !anyStillDownloading(downloads); }, kWaitLimit);
    DispatchRunLoop::drain();
    NSNotificationCenter::defaultCenter()->removeObserver(thumbnailWarnings);
    const QZContentUpdateResult result = update->lastResult();
    if (result.outcome == QZContentUpdateOutcome::HeldBack) {
        const double now = DispatchClock::secondsSince1970();
        std::fprintf(stderr,
                     "tessel_content: the last update was %.0f s ago and updates are %.0f s apart: nothing was "
                     "asked; the next is due at %s (in %.0f s)\n",
                     now - result.lastUpdate, kQZContentUpdateSpacing, utcDate(result.nextUpdateDue).c_str(),
                     std::ceil(result.nextUpdateDue - now));
    }
    printInstalledPacks();
    if (result.outcome == QZContentUpdateOutcome::Failed) {
        std::fprintf(stderr, "tessel_content: update failed: %s\n", result.reason.c_str());
        return kExitFailure;
    }
    return kExitSuccess;
}

int runList(const Options&, const std::vector<std::string>&)
{
    // A store whose disk takes nothing is read as it is, and a root where no store can be made has
    // the shipped packs alone, from the bundle: the warning said why nothing is saved.
    const bool noStoreCanBeMade = !QZFileSystemUtils::applicationSupportDirectory();
    if (!QZTesselContentManager::sharedManager()->storeReadAsItIs() && !noStoreCanBeMade && !contentStoreIsUsable())
        return kExitFailure;
    printInstalledPacks();
    return kExitSuccess;
}

namespace {

// The card presented in a phone window after its entrance, at `path` in the format its name says
// (written whole).
bool writeCard(const std::shared_ptr<QZMessage>& message, const std::string& path)
{
    auto card = QZMessageView::messageViewWithMessage(message);
    if (!card) {
        std::fprintf(stderr, "tessel_content: no card can be made for message %s\n", message->identifier().c_str());
        return false;
    }
    auto window = UIWindow::window();
    window->setBackgroundColor(UIColor::colorWithWhite(0.5f, 1));
    window->makeKeyAndVisible();
    card->presentInView(window);
    const double start = DispatchClock::nowSeconds();
    DispatchRunLoop::runUntil([&] { return DispatchClock::nowSeconds() - start > 0.3; }, 5);
    auto image = UIViewSnapshot(*window);
    // What an earlier run killed while writing the card left beside it goes, as beside a photo.
    const std::string file = FileFollowLinks(path, nullptr);
    if (!file.empty()) FileSweepLeftovers(FileFolderOf(file));
    std::string reason;
    if (!image) {
        std::fprintf(stderr, "tessel_content: cannot write %s: the card could not be drawn\n", path.c_str());
        return false;
    }
    if (!UIImageWriteToFile(image, path, &reason)) {
        std::fprintf(stderr, "tessel_content: cannot write %s\n", reason.c_str());
        return false;
    }
    return true;
}

// One line on why `messages` shows none: one was shown too recently, or none is there to show.
std::string whyNoMessageIsShown(const std::optional<Value::Date>& lastShown)
{
    const double now = DispatchClock::secondsSince1970();
    if (lastShown && now - lastShown->timeIntervalSince1970 < kQZMessageDisplaySpacing)
        return "no message is shown: one was shown at " + utcDate(lastShown->timeIntervalSince1970) +
               " and the next can be from " + utcDate(lastShown->timeIntervalSince1970 + kQZMessageDisplaySpacing) +
               " (one every " + std::to_string(int(kQZMessageDisplaySpacing / 3600)) + " hours)";
    return "no message is shown: the service lists none that is current and not yet shown";
}

// The card's OUT follows the rules of every OUT: the format its name says (a name that says none
// is refused), new or a regular file, a link to nothing refused. Empty when it may be written.
std::string refusedCard(const std::string& path)
{
    std::string refusal;
    if (!ImageIOCheckOutputName(path, &refusal) || !ImageIOCheckOutputPath(path, &refusal)) return refusal;
    return "";
}

// Puts the date the last message was shown back as it was: a message whose card was not written
// was not shown, and stays to be shown.
void restoreShownDate(const Value& shown)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (shown.isNil())
        defaults->removeObjectForKey(kQZMessageDisplayTimestamp);
    else
        defaults->setObject(shown, kQZMessageDisplayTimestamp);
    defaults->synchronize();
}

}  // namespace

int runMessages(const Options&, const std::vector<std::string>& arguments)
{
    // Refused before anything is asked or stored, as every program refuses OUT.
    if (arguments.size() == 2)
        if (const std::string refusal = refusedCard(arguments[1]); !refusal.empty()) {
            std::fprintf(stderr, "tessel_content: %s\n", refusal.c_str());
            return kExitUsage;
        }
    // The editor's screen scale: the banner stored is the "@2x" file its card loads.
    PlatformSettings::setScreenScale(2);
    if (!contentStoreIsUsable()) return kExitFailure;
    auto update = QZMessageUpdate::sharedUpdate();
    const std::uint64_t before = update->lastResult().sequence;
    QZTesselContentManager::sharedManager()->updateMessages();
    if (!DispatchRunLoop::runUntil([&] { return update->lastResult().sequence != before && update->isIdle(); },
                                   kWaitLimit)) {
        std::fprintf(stderr, "tessel_content: the message update did not end\n");
        return kExitFailure;
    }
    const QZMessageUpdateResult result = update->lastResult();
    if (result.outcome == QZMessageUpdateOutcome::Failed || result.outcome == QZMessageUpdateOutcome::Aborted) {
        std::fprintf(stderr, "tessel_content: message update failed: %s\n", result.reason.c_str());
        return kExitFailure;
    }
    // The date a message was last shown, read before asking: asking for one stamps the date anew.
    const Value shownBefore = NSUserDefaults::standardUserDefaults()->objectForKey(kQZMessageDisplayTimestamp);
    auto message = QZMessage::messageToDisplay();
    if (message) std::printf("%s\n", message->identifier().c_str());
    else std::fprintf(stderr, "tessel_content: %s\n", whyNoMessageIsShown(shownBefore.asDate()).c_str());
    std::fflush(stdout);
    if (message && arguments.size() == 2 && !writeCard(message, arguments[1])) {
        restoreShownDate(shownBefore);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace tessel_content

}  // namespace tessel

#include "TesselContentCommands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSNotificationCenter.h"
#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

namespace tessel {

namespace tessel_content {

namespace {

// Long enough for the request's own limits (idle 60 s, 1800 s in all) to end a stalled or
// trickling download first.
constexpr double kWaitLimit = 1900;

// The download's progress on stderr: on a terminal one line "ID NN%" rewritten at each whole
// percent, else a line at each quarter reached ("ID 0%" ... "ID 100%"); or "ID size unknown" once.
class ProgressLines {
public:
    explicit ProgressLines(std::string identifier)
        : identifier_(std::move(identifier)), terminal_(isatty(fileno(stderr)) == 1)
    {
    }
    ~ProgressLines() { end(); }

    void report(float fraction)
    {
        if (fraction < 0) {
            sizeUnknown();
            return;
        }
        const int percent = std::min(100, static_cast<int>(fraction * 100));
        if (percent <= printed_) return;
        if (terminal_) {
            std::fprintf(stderr, "\r%s %d%%", identifier_.c_str(), percent);
            lineOpen_ = true;
            if (percent == 100) end();
        } else {
            for (int quarter = printed_ < 0 ? 0 : (printed_ / 25 + 1) * 25; quarter <= percent; quarter += 25)
                std::fprintf(stderr, "%s %d%%\n", identifier_.c_str(), quarter);
        }
        std::fflush(stderr);
        printed_ = percent;
    }
    void sizeUnknown()
    {
        if (printed_ >= 0 || unknownPrinted_) return;
        std::fprintf(stderr, "%s size unknown\n", identifier_.c_str());
        unknownPrinted_ = true;
    }
    bool reportedAny() const { return printed_ >= 0 || unknownPrinted_; }
    // Ends a terminal's open line, so that what follows (a failure's reason) starts a line of its own.
    void end()
    {
        if (!lineOpen_) return;
        std::fputc('\n', stderr);
        lineOpen_ = false;
    }

private:
    std::string identifier_;
    bool terminal_;
    int printed_ = -1;
    bool unknownPrinted_ = false;
    bool lineOpen_ = false;
};

// An archive not installed yet: the provider downloads it; its notifications tell the progress.
// A failure leaves its cause in `cause`.
bool downloadThroughProvider(const std::shared_ptr<QZContentPackResourceProvider>& provider, ProgressLines& lines,
                             std::string* cause)
{
    bool failed = false;
    auto center = NSNotificationCenter::defaultCenter();
    auto updates = center->addObserverForName(QZTesselContentManagerResourcesUpdatedNotification, provider,
                                              [&](const std::shared_ptr<NSNotification>&) {
                                                  if (provider->downloadProgress() > 0)
                                                      lines.report(provider->downloadProgress());
                                              });
    auto failures =
        center->addObserverForName(kQZResourceProviderDidFail, provider, [&](const std::shared_ptr<NSNotification>&) {
            failed = true;
            *cause = describeDownloadError(provider->lastDownloadError());
        });
    provider->downloadResources();
    // The reset reports come after the download ends: wait for the state to leave 2.
    DispatchRunLoop::runUntil([&] { return provider->state() != QZContentPackResourceProviderStateDownloading; },
                              kWaitLimit);
    DispatchRunLoop::runUntil([] { return false; }, 0.05);
    center->removeObserver(updates);
    center->removeObserver(failures);
    // The provider reports no progress for a body of unknown length.
    if (!failed && !lines.reportedAny()) lines.sizeUnknown();
    if (failed) return false;
    if (provider->state() == QZContentPackResourceProviderStateDownloaded) return true;
    *cause = "the download did not end";
    return false;
}

// An installed archive: downloaded again by the provider's own operation, to the same place, with
// the same validation, so a failure leaves the installed file as it was.
bool downloadAgain(const std::shared_ptr<QZContentPackResourceProvider>& provider, ProgressLines& lines,
                   std::string* cause)
{
    const std::optional<std::string> path = provider->archivePath();
    if (!path) {
        *cause = "the pack's identifier forms no file name";
        return false;
    }
    auto operation = QZContentPackResourceProvider::makeArchiveDownloadOperation(provider->remoteURL(), *path);
    bool ended = false;
    bool succeeded = false;
    operation->setProgressBlock([&](QZDownloadOperation&, float fraction) { lines.report(fraction); });
    operation->setSuccessBlock([&](QZDownloadOperation&) { succeeded = ended = true; });
    operation->setFailureBlock([&](QZDownloadOperation&, const std::shared_ptr<NSError>& error) {
        *cause = describeDownloadError(error);
        ended = true;
    });
    QZAssetManager::sharedManager()->startDownload(operation);
    if (!DispatchRunLoop::runUntil([&] { return ended; }, kWaitLimit)) *cause = "the download did not end";
    return succeeded;
}

}  // namespace

int runDownload(const Options&, const std::vector<std::string>& arguments)
{
    const std::string& identifier = arguments.at(0);
    if (!contentStoreIsUsable()) return kExitFailure;
    auto pack = QZTesselContentManager::sharedManager()->packWithIdentifier(identifier);
    if (!pack) {
        std::fprintf(stderr, "tessel_content: the store lists no pack %s (`update` fetches the service's list, `list` shows it)\n",
                     identifier.c_str());
        return kExitFailure;
    }
    if (pack->valueForKey("shouldDelete").boolValue()) {
        std::fprintf(stderr, "tessel_content: pack %s was withdrawn by the content service\n", identifier.c_str());
        return kExitFailure;
    }
    auto provider = pack->highResolutionResourceProvider();
    ProgressLines lines(identifier);
    const bool installed = provider->state() == QZContentPackResourceProviderStateDownloaded;
    std::string cause;
    const bool downloaded =
        installed ? downloadAgain(provider, lines, &cause) : downloadThroughProvider(provider, lines, &cause);
    lines.end();
    if (!downloaded) {
        std::fprintf(stderr, "tessel_content: the download of %s failed: %s\n", identifier.c_str(), cause.c_str());
        return kExitFailure;
    }
    std::printf("%s\n", packLine(*pack).c_str());
    return kExitSuccess;
}

}  // namespace tessel_content

}  // namespace tessel

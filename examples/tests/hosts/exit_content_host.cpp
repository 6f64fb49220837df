// exit_content_host [--exit] MOMENT SERVICE_URL: the content side as a host drives it, left at MOMENT
// with a transfer under way against the service at SERVICE_URL, and main returns there (with --exit,
// std::exit(0) there). MOMENT: "update" (a pack update just started), "download" (after an
// update, a pack's archive download just started), "upload" (an analytics upload of a few events
// just started). The moment is reached 0-0.4 s after the transfer starts, the loop turning, so
// that it finds the transfer at any point of its way. 0 when the moment was reached, 1 when not.
#include "TesselSDK/TesselSDK.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/store/QZContentPackUpdate.h"
#include "TesselSDK/remote/analytics/QZMetricsSession.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "Dispatch/DispatchRunLoop.h"
#include "Network/SCNetworkReachability.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace tessel;

namespace {

void turnTheLoopAWhile()
{
    std::random_device seed;
    DispatchRunLoop::runUntil([] { return false; }, std::uniform_real_distribution<double>(0, 0.4)(seed));
}

bool update()
{
    auto update = QZContentPackUpdate::sharedUpdate();
    const std::uint64_t before = update->lastResult().sequence;
    update->updateContentPacks();
    return DispatchRunLoop::runUntil([&] { return update->lastResult().sequence != before; }, 60);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool exitThere = argc == 4 && std::string(argv[1]) == "--exit";
    if (argc - exitThere != 3) {
        std::fputs("usage: exit_content_host [--exit] MOMENT SERVICE_URL\n", stderr);
        return 2;
    }
    const std::string moment = argv[1 + exitThere], url = argv[2 + exitThere];
    QZRemoteConfiguration::setAPIKey("tessel-example");
    QZRemoteConfiguration::setContentServiceRoot(url);
    QZRemoteConfiguration::setAnalyticsServiceRoot(url);
    SCNetworkReachabilitySetFlagsOverride(kSCNetworkReachabilityFlagsReachable);  // a loopback service
    TesselSDKRemoteRegisterClasses();

    if (moment == "update") {
        QZContentPackUpdate::sharedUpdate()->updateContentPacks();
    } else if (moment == "download") {
        if (!update()) return std::fputs("the update did not end\n", stderr), 1;
        auto pack = QZTesselContentManager::sharedManager()->packWithIdentifier("fx1");
        if (!pack) return std::fputs("no pack fx1 was installed\n", stderr), 1;
        pack->highResolutionResourceProvider()->downloadResources();
    } else if (moment == "upload") {
        QZMetricsSession::registerClass();
        std::shared_ptr<QZMetricsSession> session = QZMetricsSession::shared();
        session->MetricsSession("exit-content-host");
        session->open();
        for (int event = 0; event < 20; ++event) session->tagEvent("edited", Value::Dictionary{{"n", Value(event)}});
        session->upload();
    } else {
        std::fprintf(stderr, "no moment %s\n", moment.c_str());
        return 2;
    }
    turnTheLoopAWhile();
    if (exitThere) std::exit(0);
    return 0;
}

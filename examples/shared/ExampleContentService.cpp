/*
 * Points the remote configuration at a given content service URL with a fixed API key, and forces
 * network reachability to report reachable when that URL's host is a loopback address.
 */
#include "ExampleContentService.h"

#include "Network/NSURL.h"
#include "Network/SCNetworkReachability.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"

namespace tessel {

namespace {

bool isLoopback(const std::string& url)
{
    auto parsed = NSURL::URLWithString(url);
    // A URL that fails to parse counts as not loopback.
    if (!parsed) return false;
    const std::string& host = parsed->host();
    // rfind at position 0 is a prefix test, so any host beginning "127." matches, as do
    // "localhost" and IPv6 loopback with or without brackets.
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

}  // namespace

void useExampleContentService(const std::string& url)
{
    QZRemoteConfiguration::setAPIKey(kExampleAPIKey);
    QZRemoteConfiguration::setContentServiceRoot(url);
    // The reachability override is applied only for loopback hosts; other URLs leave reachability
    // untouched.
    if (isLoopback(url)) SCNetworkReachabilitySetFlagsOverride(kSCNetworkReachabilityFlagsReachable);
}

}  // namespace tessel

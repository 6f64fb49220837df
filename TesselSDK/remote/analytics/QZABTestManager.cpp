/*
 * Chooses and remembers A/B test variants. Each query answers a cached choice, else one read from
 * the user defaults, else a freshly drawn one that is then stored, all under one mutex. Updates
 * run as a chain: checkForTestUpdates builds the version URL and fetches it, parseVersionFileData
 * compares the remote version with the applied one and fetches the test file, and
 * parseTestFileData writes each entry's winner into the defaults and records the new version.
 * Requests run on the manager's operation queue and bodies are parsed on a global queue. Failure
 * paths clear the updating flag through endUpdate, and success clears it in parseTestFileData.
 */
#include "TesselSDK/remote/analytics/QZABTestManager.h"
#include "Dispatch/DispatchShutdown.h"

#include <array>
#include <random>
#include <string_view>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURL.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"

namespace tessel {

namespace {

// Defaults of the editor that a test file must never overwrite.
constexpr std::array<std::string_view, 8> kProtectedDefaults = {
    "kQZCDSLastUpdate",
    "kQZCDSLastServiceRoot",
    "kQZContentPackCurrentManifestVerion",
    "kQZContentManagerCurrentMessagingManifestVerion",
    "kQZMessageDisplayTimestamp",
    "kQZABTestVersion",
    "kQZToolControllerHasLaunchedDictionary",
    "kQZPushNotificationState",
};

// Exact, case-sensitive match against the protected names; e.g. "kQZABTestVersion" is refused, so
// a test file cannot overwrite the applied version.
bool isProtectedDefault(const std::string& key)
{
    for (std::string_view name : kProtectedDefaults)
        if (key == name) return true;
    return false;
}

// The permanent flag is true only for winners written from a test file; choices made on the device
// are stored with false.
Value storedChoice(const Value& value, bool permanent)
{
    return Value::dictionary({{kQZABTestValue, value}, {kQZABTestPermanance, permanent}});
}

void logSkipped(const Value& entry, const char* reason)
{
    NSLog("%s %@", "-[QZABTestManager parseTestFileData:]",
          NSStringWithFormat("Skipped the test entry %@: %@", entry.description(), reason));
}

// One generator for the process, seeded once from random_device on first use. It is reached only
// through random32Locked and uniformLocked, which run with mutex_ held.
std::mt19937& generator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

std::shared_ptr<QZABTestManager> QZABTestManager::sharedManager()
{
    // Like any function-local static, this is initialized once even when the first calls race. The
    // shared_ptr itself is on the heap, and its lifetime is handed to freedAtUnload rather than to
    // static destruction.
    static const auto& shared =
        *DispatchShutdown::freedAtUnload(new std::shared_ptr<QZABTestManager>(make()));  // a plugin unloaded frees it
    return shared;
}

std::shared_ptr<QZABTestManager> QZABTestManager::make()
{
    // Built through NSObject::create with init as the initializer, which creates the operation
    // queue that fetch uses.
    return NSObject::create<QZABTestManager>(&QZABTestManager::init);
}

bool QZABTestManager::init()
{
    operationQueue_ = NSOperationQueue::queue();
    return true;
}

void QZABTestManager::setRandomSourceForTesting(std::function<std::uint32_t()> random32,
                                                std::function<std::uint32_t(std::uint32_t)> uniform)
{
    std::lock_guard lock(mutex_);
    random32_ = std::move(random32);
    uniform_ = std::move(uniform);
}

std::uint32_t QZABTestManager::random32Locked()
{
    // An injected test source takes precedence; an empty std::function falls through to the shared
    // generator.
    if (random32_) return random32_();
    return static_cast<std::uint32_t>(generator()());
}

std::uint32_t QZABTestManager::uniformLocked(std::uint32_t bound)
{
    if (uniform_) return uniform_(bound);
    // uniform_int_distribution gives each value in 0..bound-1 equal weight, unlike a modulo. bound
    // must be at least 1, and the only caller passes 100.
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(generator());
}

int QZABTestManager::testValueLocked(const std::string& key, int defaultChoice, const std::function<int()>& draw,
                                     const std::function<int(const Value&)>& fromStored)
{
    // A cached value is answered at once without touching the defaults; reloadValues empties this
    // cache.
    Value cached = cachedResults_[key];
    if (!cached.isNil()) return cached.intValue();
    std::shared_ptr<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    Value stored = defaults->objectForKey(key);
    int choice = defaultChoice;
    // There are three cases. A dictionary is read through fromStored; any other non-nil value is
    // taken as a bare choice and rewritten; nil means no choice has been made yet.
    if (stored.isDictionary()) {
        choice = fromStored(stored[kQZABTestValue]);
    } else if (!stored.isNil()) {
        // E.g. a stored 2 becomes {kQZABTestValue: 2, kQZABTestPermanance: false}, and 2 is
        // answered with no modulo applied.
        defaults->setObject(storedChoice(stored, false), key);
        defaults->synchronize();
        choice = stored.intValue();
    } else {
        // With randomizesChoices_ off, every new key gets the default. That default is still
        // stored, so later calls keep it even after randomizing is switched on.
        choice = randomizesChoices_ ? draw() : defaultChoice;
        defaults->setObject(storedChoice(choice, false), key);
        defaults->synchronize();
    }
    // Every branch is cached, so the next call for this key returns without reading the defaults.
    cachedResults_.setObject(choice, key);
    return choice;
}

int QZABTestManager::testValueForKey(const std::string& key, int numChoices, int defaultChoice)
{
    std::lock_guard lock(mutex_);
    // No choices to draw from (n <= 0): the default, never a division by zero.
    return testValueLocked(
        key, defaultChoice,
        [&] {
            // The draw runs inside testValueLocked, so mutex_ is still held when random32Locked
            // reads the injected source. E.g. numChoices 3 and a draw of 10 give 10 % 3 = 1. A
            // stored dictionary value is reduced the same way, so a stored 4 is answered as 1.
            return numChoices > 0 ? static_cast<int>(random32Locked() % static_cast<std::uint32_t>(numChoices))
                                  : defaultChoice;
        },
        [&](const Value& value) { return numChoices > 0 ? value.intValue() % numChoices : defaultChoice; });
}

int QZABTestManager::testValueForKey(const std::string& key, const std::vector<int>& distribution, int defaultChoice)
{
    std::lock_guard lock(mutex_);
    return testValueLocked(
        key, defaultChoice,
        [&] {
            // The distribution holds cumulative percentages. E.g. with {95, 100}, a draw of 40
            // stops at index 0 (95 >= 40) and a draw of 97 at index 1; with the default source the
            // draw is at most 99, so a last entry of 100 is always reached.
            const auto draw = static_cast<std::int64_t>(uniformLocked(100));
            for (std::size_t index = 0; index < distribution.size(); ++index)
                if (distribution[index] >= draw) return static_cast<int>(index);
            // No entry reached the draw, so the answer is one past the last index; e.g. {50, 80}
            // with a draw of 90 gives 2.
            return static_cast<int>(distribution.size());
        },
        [](const Value& value) { return value.intValue(); });
}

int QZABTestManager::pushNotificationStatus()
{
    return testValueForKey(kQZPushNotificationStatus, std::vector<int>{95, 100}, 0);
}

Value QZABTestManager::testSummary()
{
    return Value::dictionary({{"pushNotificationEligible", pushNotificationStatus()}});
}

void QZABTestManager::reloadValues()
{
    std::lock_guard lock(mutex_);
    cachedResults_ = Value::dictionary();
}

bool QZABTestManager::randomizesChoices() const
{
    std::lock_guard lock(mutex_);
    return randomizesChoices_;
}

void QZABTestManager::setRandomizesChoices(bool randomizes)
{
    std::lock_guard lock(mutex_);
    randomizesChoices_ = randomizes;
}

bool QZABTestManager::isUpdating() const
{
    std::lock_guard lock(mutex_);
    return updating_;
}

int QZABTestManager::pendingVersion() const
{
    std::lock_guard lock(mutex_);
    return pendingVersion_;
}

Value QZABTestManager::cachedResults() const
{
    std::lock_guard lock(mutex_);
    return Value(Value::Dictionary(*cachedResults_.asDictionary()));  // no storage shared across threads
}

// Clears the flag that checkForTestUpdates tests, so the next check can run. Both fetches use it
// as their failure callback.
void QZABTestManager::endUpdate()
{
    std::lock_guard lock(mutex_);
    updating_ = false;
}

namespace {

// Runs the request on the queue; the body is handed to `parse` on a default-priority global queue.
void fetch(const std::shared_ptr<QZABTestManager>& manager, std::shared_ptr<NSURLRequest> request,
           std::function<void(QZABTestManager&, const Value::Data&)> parse,
           std::function<void(QZABTestManager&)> failed)
{
    auto operation = QZURLRequestOperation::operationWithRequest(std::move(request));
    // Only a weak reference goes into the callbacks, so a pending request does not keep the
    // manager alive. If the manager is gone when the answer arrives, nothing runs.
    std::weak_ptr<QZABTestManager> weak = manager;
    operation->setSuccessBlock([weak, parse](QZURLRequestOperation&, const Value::Data& data) {
        // Parsing moves to a default-priority global queue; the lambda captures data by value.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, parse, data] {
            if (auto strong = weak.lock()) parse(*strong, data);
        });
    });
    // The failure callback calls `failed` directly, without the hop to a global queue.
    operation->setFailureBlock([weak, failed](QZURLRequestOperation&, const std::shared_ptr<NSError>&) {
        if (auto strong = weak.lock()) failed(*strong);
    });
    manager->operationQueue()->addOperation(operation);
}

}  // namespace

void QZABTestManager::checkForTestUpdates()
{
    {
        // Test-and-set under the lock, so two concurrent calls cannot both start a check. The lock
        // is dropped before any network work.
        std::lock_guard lock(mutex_);
        if (updating_) return;
        updating_ = true;
    }
    std::optional<std::string> root = QZRemoteConfiguration::contentServiceRoot();
    std::optional<std::string> apiKey = QZRemoteConfiguration::apiKey();
    // The URL is root + kQZContentAssetServicePath + "<apiKey>/abtest/version.json"; it stays null
    // when either the root or the API key is missing.
    std::shared_ptr<NSURL> url = root && apiKey
                                     ? NSURL::URLWithString(*root + kQZContentAssetServicePath +
                                                            NSStringWithFormat("%@/abtest/version.json", *apiKey))
                                     : nullptr;
    if (!url) {
        NSLog("%s %@", "-[QZABTestManager checkForTestUpdates]",
              "No content service root or API key is configured: tests are not updated.");
        endUpdate();
        return;
    }
    // Asks to ignore locally cached data, so the version document is fetched fresh.
    auto request = NSMutableURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData,
                                                       NSURLRequestDefaultTimeoutInterval);
    // Member function pointers serve as the callbacks; fetch invokes them on the manager it locks
    // from its weak reference.
    fetch(self<QZABTestManager>(), request, &QZABTestManager::parseVersionFileData, &QZABTestManager::endUpdate);
}

void QZABTestManager::parseVersionFileData(const Value::Data& data)
{
    // The body is viewed as JSON text through a string_view, with no copy into a std::string.
    Value document = Value::fromJSON(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!document.isDictionary()) {
        endUpdate();
        return;
    }
    const int version = document["version"].intValue();
    const int applied = NSUserDefaults::standardUserDefaults()->objectForKey(kQZABTestVersion).intValue();
    Value testURL = document["testURL"];
    std::shared_ptr<NSURL> url = testURL.isString() ? NSURL::URLWithString(testURL.stringValue()) : nullptr;
    // Equal versions mean the file is already applied: e.g. applied 3 with remote 3 ends here,
    // while remote 4 goes on. A missing or non-string testURL also ends the check.
    if (applied >= version || !url) {
        endUpdate();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Kept until the test file is parsed, where it is written as the applied version.
        pendingVersion_ = version;
    }
    fetch(self<QZABTestManager>(), NSURLRequest::requestWithURL(url), &QZABTestManager::parseTestFileData,
          &QZABTestManager::endUpdate);
}

void QZABTestManager::parseTestFileData(const Value::Data& data)
{
    Value document = Value::fromJSON(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    const Value::Array* entries = document.asArray();
    if (!entries) {
        endUpdate();  // the applied version stays, so the next check fetches the file again
        return;
    }
    // The whole file is applied under one lock, so testValueForKey never reads a half-applied
    // file. cachedResults_ is not touched, so keys already asked keep their old answer until
    // reloadValues.
    std::lock_guard lock(mutex_);
    for (const Value& entry : *entries) applyTestEntryLocked(entry);
    std::shared_ptr<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    // The version is recorded even when every entry was skipped, so the same version is not
    // fetched again.
    defaults->setObject(pendingVersion_, kQZABTestVersion);
    defaults->synchronize();
    pendingVersion_ = -1;
    updating_ = false;
}

void QZABTestManager::applyTestEntryLocked(const Value& entry)
{
    // Each check logs and skips only this entry; the rest of the file is still applied.
    if (!entry.isDictionary()) return logSkipped(entry, "not an object");
    Value name = entry["testName"];
    const std::string key = name.isString() ? name.stringValue() : std::string();
    if (key.empty()) return logSkipped(entry, "no test name");
    // A test file names tests, never the editor's own defaults.
    if (isProtectedDefault(key)) return logSkipped(entry, "the name is no test's");
    Value winner = entry["winner"];
    // Integer and real winners are both accepted. The winner is stored as it came, and readers
    // take its intValue.
    if (!winner.isInteger() && !winner.isReal()) return logSkipped(entry, "the winner is no number");
    std::shared_ptr<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    Value stored = defaults->objectForKey(key);
    // Nil, a bare number, or a dictionary holding kQZABTestValue counts as a test choice. Anything
    // else under the name, e.g. a string or an array, is left alone.
    const bool storedIsChoice =
        stored.isNil() || stored.isNumber() || (stored.isDictionary() && !stored[kQZABTestValue].isNil());
    if (!storedIsChoice) return logSkipped(entry, "the name holds something other than a test choice");
    if (winner.intValue() < 0) {
        // A withdrawn winner: the next request makes a new choice; a device choice stays.
        if (stored.isDictionary() && stored[kQZABTestPermanance].boolValue()) defaults->removeObjectForKey(key);
        return;
    }
    // Written as permanent, replacing whatever choice the device had made; the in-memory cache is
    // not updated here.
    defaults->setObject(storedChoice(winner, true), key);
}

}  // namespace tessel

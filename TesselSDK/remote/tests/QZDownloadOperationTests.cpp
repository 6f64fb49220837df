/*
 * Tests QZDownloadOperation against a loopback fixture server. makeOperation wires the success,
 * failure, progress and optional validation blocks into a shared Outcome, and run() queues the
 * operation, waits for the first block call, then lingers briefly so a duplicate call would also
 * be counted. Most cases first write "installed" to the destination and then check that it
 * survives unless a whole, accepted body arrives, that the temporary directory ends up empty, and
 * what the progress fractions looked like. The static maximum content length is shared between
 * tests, so TearDown restores it. One test reruns itself in a child process with a file size
 * limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLogCapture.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSPathUtilities.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURL.h"
#include "Network/NSURLError.h"
#include "Foundation/NSNotificationCenter.h"
#include "TesselSDK/remote/downloads/QZDownloadManager.h"
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"
#include "testing/CurrentTestName.h"
#include "testing/FaultInjection.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

namespace fs = std::filesystem;
using Response = TesselFixtureServer::Response;

// A file that cannot be opened reads as an empty string, because the stream yields no characters.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Used to check that no temporary download file is left behind, on success or failure.
std::vector<std::string> listing(const std::string& directory)
{
    return NSFileManager::defaultManager()->contentsOfDirectoryAtPath(directory);
}

// What the blocks saw, from whichever thread called them.
struct Outcome {
    // Every field is read and written under this lock, because the blocks may run on other
    // threads. It is mutable so the const calls() can lock it.
    mutable std::mutex mutex;
    int successes = 0;
    int failures = 0;
    // Records whether the operation already reported finished, and no longer executing, when its
    // block ran.
    bool finishedAtCall = false;
    std::shared_ptr<NSError> error;
    std::vector<float> progress;
    // Stays empty unless the validation block actually ran, so tests can tell that validation was
    // never reached.
    std::optional<std::string> validatedBytes;

    // run() and the child case wait for this total to become positive.
    int calls() const
    {
        std::lock_guard lock(mutex);
        return successes + failures;
    }
};

// Bodies that arrive in several chunks, and that a second response must not follow.
Response binary(const std::string& body)
{
    Response response = Response::text(body, 200, "application/zip");
    response.substitutesBase = false;
    return response;
}

class QZDownloadOperationTest : public ::testing::Test {
protected:
    // ABodyPastTheLimitFailsAndLeavesNothing lowers the limit to 50000. Without this reset, later
    // tests would inherit that limit and fail on their 100000-byte bodies.
    void TearDown() override
    {
        QZDownloadOperation::setMaximumContentLength(QZDownloadOperation::kDefaultMaximumContentLength);
    }

    // validation: none, or the answer it gives (from a worker thread, after reading the file).
    std::shared_ptr<QZDownloadOperation> makeOperation(const std::string& url, Outcome& outcome,
                                                       std::optional<bool> validation = std::nullopt)
    {
        // Ignoring the local cache makes each case reach the fixture server, so the route set just
        // before is the one answered.
        auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url),
                                                           NSURLRequestReloadIgnoringLocalCacheData, 600);
        auto operation = QZDownloadOperation::make(request, destination);
        // The blocks hold the Outcome by reference, so callers keep it alive until run() has
        // waited for the queue.
        operation->setSuccessBlock([&outcome](QZDownloadOperation& op) {
            std::lock_guard lock(outcome.mutex);
            ++outcome.successes;
            outcome.finishedAtCall = op.isFinished() && !op.isExecuting();
        });
        operation->setFailureBlock([&outcome](QZDownloadOperation& op, const std::shared_ptr<NSError>& error) {
            std::lock_guard lock(outcome.mutex);
            ++outcome.failures;
            outcome.error = error;
            outcome.finishedAtCall = op.isFinished() && !op.isExecuting();
        });
        operation->setProgressBlock([&outcome](QZDownloadOperation&, float fraction) {
            std::lock_guard lock(outcome.mutex);
            outcome.progress.push_back(fraction);
        });
        // Without a value no validation block is set, which the "no validation block" case relies
        // on.
        if (validation)
            operation->setValidationBlock([&outcome, valid = *validation](
                                              const std::string& path, QZDownloadOperation::ValidationCompletion done) {
                {
                    std::lock_guard lock(outcome.mutex);
                    outcome.validatedBytes = readFile(path);
                }
                // The verdict is given later from a global queue, so the operation must accept a
                // completion called off the thread that asked for validation.
                dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [done, valid] {
                    done(valid, {});
                    done(!valid, {});  // a second answer is ignored
                });
            });
        return operation;
    }

    void run(const std::shared_ptr<QZDownloadOperation>& operation, const Outcome& outcome)
    {
        queue->addOperation(operation);
        // Waits up to 20 seconds for either block. The test fails if none comes.
        EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return outcome.calls() > 0; }, 20));
        // The predicate is never true, so the run loop spins for the full 0.2 seconds, letting any
        // duplicate success or failure arrive before the counts are checked.
        DispatchRunLoop::runUntil([] { return false; }, 0.2);  // a second call would come now
        // Ensures the operation has left the queue before checks such as connection() run.
        queue->waitUntilAllOperationsAreFinished();
    }

    TestSandbox sandbox;
    TesselFixtureServer server;
    std::shared_ptr<NSOperationQueue> queue = NSOperationQueue::queue();
    std::string destination = sandbox.path("pack.zip");
};

TEST_F(QZDownloadOperationTest, OnlyAWholeValidatedBodyReplacesTheDestination)
{
    // RisingToOne expects sorted fractions above zero that end at exactly 1. Unknown expects every
    // fraction to be -1. None checks nothing.
    enum class Progress { RisingToOne, Unknown, None };
    struct Case {
        const char* name;
        std::function<std::string(TesselFixtureServer&)> prepare;  // answers the URL
        std::optional<bool> validation;
        std::string domain;  // empty: success
        NSInteger code = 0;
        Progress progress = Progress::None;
    };
    // The 100000-byte body must reach the operation in at least two chunks, because RisingToOne
    // asserts at least two progress values.
    const std::string body(100000, 'z');
    const std::vector<Case> cases = {
        {"200 with a length",
         [&](auto& s) {
             s.setRoute("/a.zip", binary(body));
             return s.url("/a.zip");
         },
         true, "", 0, Progress::RisingToOne},
        {"no length",
         [&](auto& s) {
             Response r = binary(body);
             r.sendsContentLength = false;
             s.setRoute("/a.zip", r);
             return s.url("/a.zip");
         },
         true, "", 0, Progress::Unknown},
        {"no validation block",
         [&](auto& s) {
             s.setRoute("/a.zip", binary(body));
             return s.url("/a.zip");
         },
         std::nullopt, "", 0, Progress::RisingToOne},
        {"redirect, then 200: the final body only",
         [&](auto& s) {
             // The hop is given a body of its own, so if it leaked into the file, the comparison
             // with the final body would fail.
             Response hop = Response::redirect("/final.zip");
             hop.body = "redirect body";
             s.setRoute("/a.zip", hop);
             s.setRoute("/final.zip", binary(body));
             return s.url("/a.zip");
         },
         true, "", 0, Progress::RisingToOne},
        {"404 with a body",
         [](auto& s) {
             s.setRoute("/a.zip", Response::text("<html>not here</html>", 404, "text/html"));
             return s.url("/a.zip");
         },
         true, kQZDownloadStatusErrorDomain, 404},
        {"500",
         [](auto& s) {
             s.setRoute("/a.zip", Response::text("<html>oops</html>", 500, "text/html"));
             return s.url("/a.zip");
         },
         true, kQZDownloadStatusErrorDomain, 500},
        {"closed halfway",
         [&](auto& s) {
             Response r = binary(body);
             // The server closes the connection after 50000 of the 100000 bytes. The expected
             // error is NSURLErrorNetworkConnectionLost.
             r.dropAfterBytes = body.size() / 2;
             s.setRoute("/a.zip", r);
             return s.url("/a.zip");
         },
         true, NSURLErrorDomain, NSURLErrorNetworkConnectionLost},
        {"refused by the validation",
         [&](auto& s) {
             // The body downloads whole, so progress still reaches 1. Only the validation's false
             // answer produces the validation-domain error with code 1.
             s.setRoute("/a.zip", binary(body));
             return s.url("/a.zip");
         },
         false, kQZDownloadValidationErrorDomain, 1, Progress::RisingToOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "installed", so a success is recognised by the body replacing it
        // and a failure by "installed" remaining.
        std::ofstream(destination, std::ios::binary | std::ios::trunc) << "installed";
        Outcome outcome;
        auto operation = makeOperation(c.prepare(server), outcome, c.validation);
        run(operation, outcome);

        // An empty domain in the table marks an expected success.
        const bool succeeds = c.domain.empty();
        EXPECT_EQ(outcome.successes, succeeds ? 1 : 0);
        EXPECT_EQ(outcome.failures, succeeds ? 0 : 1);
        EXPECT_TRUE(outcome.finishedAtCall);
        if (!succeeds) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), c.domain);
            EXPECT_EQ(outcome.error->code(), c.code);
        }
        EXPECT_EQ(readFile(destination), succeeds ? body : "installed") << "an installed file stays unless replaced";
        // Validation is expected to have seen the full body only where the body arrived whole. It
        // is not checked for the 404, the 500 or the dropped connection.
        if (c.validation && c.code != 404 && c.code != 500 && c.domain != NSURLErrorDomain) {
            EXPECT_EQ(outcome.validatedBytes, body) << "validation reads the whole body";
        }
        EXPECT_TRUE(listing(NSTemporaryDirectory()).empty());
        // The operation lets go of its connection once it ends, whichever way it ends.
        EXPECT_TRUE(operation->connection() == nullptr);
        switch (c.progress) {
        case Progress::RisingToOne:
            ASSERT_GE(outcome.progress.size(), 2u) << "several chunks";
            EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
            EXPECT_GT(outcome.progress.front(), 0);
            EXPECT_EQ(outcome.progress.back(), 1.0f);
            break;
        case Progress::Unknown:
            ASSERT_FALSE(outcome.progress.empty());
            for (float fraction : outcome.progress) EXPECT_EQ(fraction, -1.0f);
            break;
        case Progress::None: break;
        }
    }
}

// With a 50000-byte limit, the 100000-byte body must fail with NSURLErrorDataLengthExceedsMaximum
// whether its length is announced up front or only discovered while reading. Validation never
// runs.
TEST_F(QZDownloadOperationTest, ABodyPastTheLimitFailsAndLeavesNothing)
{
    QZDownloadOperation::setMaximumContentLength(50000);
    for (bool sendsLength : {true, false}) {
        SCOPED_TRACE(sendsLength ? "announced" : "no length");
        std::ofstream(destination, std::ios::binary | std::ios::trunc) << "installed";
        Response r = binary(std::string(100000, 'z'));
        r.sendsContentLength = sendsLength;
        server.setRoute("/big.zip", r);
        Outcome outcome;
        auto operation = makeOperation(server.url("/big.zip"), outcome, true);
        run(operation, outcome);
        EXPECT_EQ(outcome.failures, 1);
        // Falls back to 0 when no error arrived, so a missing failure shows as a mismatch instead
        // of a null dereference.
        EXPECT_EQ(outcome.error ? outcome.error->code() : 0, NSURLErrorDataLengthExceedsMaximum);
        EXPECT_FALSE(outcome.validatedBytes);
        EXPECT_EQ(readFile(destination), "installed");
        EXPECT_TRUE(listing(NSTemporaryDirectory()).empty());
    }
}

// Cancelled before being queued, the operation must finish without calling any block and without
// the server seeing a request.
TEST_F(QZDownloadOperationTest, CancelledBeforeItStartsItFinishesWithoutABlockOrARequest)
{
    server.setRoute("/a.zip", binary("bytes"));
    Outcome outcome;
    auto operation = makeOperation(server.url("/a.zip"), outcome, true);
    operation->cancel();
    queue->addOperation(operation);
    queue->waitUntilAllOperationsAreFinished();
    // Gives a late block call time to arrive before the count is checked.
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(outcome.calls(), 0);
    EXPECT_EQ(server.requestCount("/a.zip"), 0);
}

// Drives the delegate methods by hand. The connection object only serves as the sender argument,
// and no queue or run loop is involved.
TEST_F(QZDownloadOperationTest, ASecondResponseStartsTheFileAfresh)
{
    // The connection gives one response per load; a redirect handled by hand would give two.
    auto url = NSURL::URLWithString("http://127.0.0.1:9/a.zip");
    auto request = NSURLRequest::requestWithURL(url);
    auto operation = QZDownloadOperation::make(request, destination);
    Outcome outcome;
    operation->setSuccessBlock([&](QZDownloadOperation&) { ++outcome.successes; });
    auto connection = NSURLConnection::connectionWithRequest(request, nullptr, false);
    auto chunk = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    // The first response announces 14 bytes, matching the 14 characters of "earlier body, ".
    operation->connectionDidReceiveResponse(*connection, NSHTTPURLResponse::make(url, 200, {}, 14));
    operation->connectionDidReceiveData(*connection, chunk("earlier body, "));
    // A second response must reset the received count to 0 and discard the earlier bytes, so the
    // file ends as "final" and not "earlier body, final".
    operation->connectionDidReceiveResponse(*connection, NSHTTPURLResponse::make(url, 200, {}, 5));
    EXPECT_EQ(operation->receivedDataLength(), 0u);
    operation->connectionDidReceiveData(*connection, chunk("final"));
    operation->connectionDidFinishLoading(*connection);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(readFile(destination), "final");
    EXPECT_TRUE(listing(NSTemporaryDirectory()).empty());
}

TEST_F(QZDownloadOperationTest, AFullDiskFailsWithTheWriteErrorAndKeepsTheInstalledFile)
{
    // The same test body runs twice. In the parent it prepares the scene. In the child, whose role
    // is "download", it performs the download under a file size limit, where the writes are
    // expected to fail with EFBIG in the POSIX domain.
    if (tessel_testing::faultInjectionRole() == "download") {
        // The download, in a process that may write files of 256 KiB at most: its writes fail
        // with EFBIG.
        tessel_testing::enterParentSandbox();
        destination = tessel_testing::faultInjectionValue("TESSEL_TEST_DESTINATION");
        Outcome outcome;
        auto operation = makeOperation(tessel_testing::faultInjectionValue("TESSEL_TEST_URL"), outcome, true);
        queue->addOperation(operation);
        ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return outcome.calls() > 0; }, 20));
        // The lock stays held for the rest of the child's checks, so no late block can change the
        // Outcome while it is read.
        std::lock_guard lock(outcome.mutex);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_FALSE(outcome.validatedBytes);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), NSPOSIXErrorDomain);
        EXPECT_EQ(outcome.error->code(), EFBIG);
        return;
    }
    // The installed file comes from a download of its own, in the parent.
    server.setRoute("/installed.zip", binary("installed"));
    Outcome installing;
    run(makeOperation(server.url("/installed.zip"), installing, true), installing);
    ASSERT_EQ(readFile(destination), "installed");
    // A body of 1 << 20 = 1048576 bytes is four times the child's 256 << 10 = 262144-byte limit,
    // so its writes must fail partway through.
    server.setRoute("/a.zip", binary(std::string(1 << 20, 'z')));
    // Reruns this test in a child process with role "download", passing the destination and URL as
    // values. Both must get 0 back from that run.
    EXPECT_EQ(tessel_testing::runCaseWithFileSizeLimit(
                  256 << 10, tessel_testing::currentTestName(), "download",
                  {{"TESSEL_TEST_DESTINATION", destination}, {"TESSEL_TEST_URL", server.url("/a.zip")}}),
              0);
    // After the child's failed download, the parent's file and the temporary directory are
    // unchanged.
    EXPECT_EQ(readFile(destination), "installed");
    EXPECT_TRUE(listing(NSTemporaryDirectory()).empty());
}

TEST_F(QZDownloadOperationTest, ATemporaryFileThatCannotBeMadeEndsThroughTheFailurePath)
{
    std::ofstream(destination, std::ios::binary) << "installed";
    server.setRoute("/a.zip", binary("bytes"));
    // Replaces the parent_path of the temporary directory path with a plain file, so the operation
    // cannot create its temporary file when the response arrives.
    const fs::path temporary = fs::path(NSTemporaryDirectory()).parent_path();
    fs::remove_all(temporary);
    std::ofstream(temporary) << "a file where the directory belongs";
    NSLogCapture log;
    Outcome outcome;
    run(makeOperation(server.url("/a.zip"), outcome, true), outcome);
    EXPECT_EQ(outcome.failures, 1);
    // The failure must go through the failure block and also log this exact message.
    EXPECT_TRUE(log.contains("-[QZDownloadOperation connection:didReceiveResponse:] Error creating temporary file."));
    EXPECT_EQ(readFile(destination), "installed");
}

TEST_F(QZDownloadOperationTest, TheDownloadManagerAnnouncesEachEndAndForgetsTheDownload)
{
    // The two-second delay makes the 404 end first, so the order of notifications is fixed.
    Response held = binary("archive bytes");
    held.delaySeconds = 2;
    server.setRoute("/a.zip", held);
    server.setRoute("/missing.zip", Response::text("no", 404));
    std::vector<std::shared_ptr<NSNotification>> heard;
    auto center = NSNotificationCenter::defaultCenter();
    auto finished = center->addObserverForName(QZDownloadManagerDownloadFinishedNotification, nullptr,
                                               [&](const auto& note) { heard.push_back(note); });
    auto failed = center->addObserverForName(QZDownloadManagerDownloadFailedNotification, nullptr,
                                             [&](const auto& note) { heard.push_back(note); });
    auto manager = QZDownloadManager::sharedManager();
    auto download =
        QZDownload::make(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/a.zip"))), destination);
    auto missing = QZDownload::make(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/missing.zip"))),
                                    sandbox.path("missing.zip"));
    EXPECT_NE(download->uniqueIdentifier(), missing->uniqueIdentifier());
    manager->startDownload(download, Value::dictionary({{"pack", "a"}}));
    manager->startDownload(missing, Value::dictionary({{"pack", "missing"}}));

    // The first notification is the failure, carrying the QZDownload as its object and the
    // dictionary given to startDownload as its userInfo. The manager drops that download while
    // still holding the delayed one.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return heard.size() == 1; }, 20));
    EXPECT_EQ(heard[0]->name(), QZDownloadManagerDownloadFailedNotification);
    EXPECT_EQ(heard[0]->object(), missing);
    EXPECT_EQ(heard[0]->userInfo()["pack"].stringValue(), "missing");
    EXPECT_EQ(manager->activeDownloadWithIdentifier(missing->uniqueIdentifier()), nullptr);
    EXPECT_EQ(manager->activeDownloadWithIdentifier(download->uniqueIdentifier()), download) << "still held";

    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return heard.size() == 2; }, 20));
    EXPECT_EQ(heard[1]->name(), QZDownloadManagerDownloadFinishedNotification);
    EXPECT_EQ(heard[1]->object(), download);
    EXPECT_EQ(heard[1]->userInfo()["pack"].stringValue(), "a");
    EXPECT_EQ(manager->activeDownloadWithIdentifier(download->uniqueIdentifier()), nullptr);
    EXPECT_EQ(readFile(destination), "archive bytes");
    // The failed download creates nothing at its own destination.
    EXPECT_FALSE(fs::exists(sandbox.path("missing.zip")));

    // After unload, sharedManager builds a new instance. The observers are removed because their
    // blocks capture the local vector heard.
    QZDownloadManager::unload();
    EXPECT_NE(QZDownloadManager::sharedManager(), manager);
    center->removeObserver(finished);
    center->removeObserver(failed);
}

}  // namespace

}  // namespace tessel

/*
 * Runs QZURLRequestOperation against a local fixture server and records in Outcome each success or
 * failure block call, with the operation's state and thread at that moment. The table test lowers
 * the static body cap and expects each exchange to end in exactly one block on the main thread,
 * after the operation finishes, with its connection released. Exchanges cover errors, redirects,
 * cut or stalled bodies, file URLs and oversized bodies. Other tests cover cancelling before
 * start, starting repeatedly, and a width-one queue freeing its slot before the first block
 * returns. TearDown restores the cap, since it is shared by all operations.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSOperationQueue.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURL.h"
#include "Network/NSURLError.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"
#include "testing/TesselFixtureServer.h"

namespace tessel {

namespace {

using Response = TesselFixtureServer::Response;

// What the blocks saw: every call, with the operation's state at that moment.
struct Outcome {
    // Both blocks add to this one count, so a success followed by a failure shows as 2.
    int calls = 0;
    bool offMainThread = false;
    bool finishedAtCall = false;
    // Starts true, so it reads false only once a block has seen the operation stop executing.
    bool executingAtCall = true;
    std::optional<std::string> body;
    std::shared_ptr<NSError> error;
};

std::shared_ptr<QZURLRequestOperation> makeOperation(const std::string& url, Outcome& outcome, double timeout = 600)
{
    // Bypasses the local cache so every case reaches the server. The timeout is in seconds, and
    // its 600 default leaves the stall case as the only one that times out.
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url),
                                                       NSURLRequestReloadIgnoringLocalCacheData, timeout);
    auto operation = QZURLRequestOperation::operationWithRequest(request);
    // Captures outcome by reference, so the Outcome must outlive the blocks. Each caller keeps it
    // on the stack past settle or its own wait.
    auto note = [&outcome](QZURLRequestOperation& op) {
        ++outcome.calls;
        // With |=, one call off the main thread stays recorded even if a later call is on it.
        outcome.offMainThread |= !DispatchMainQueue::isMainThread();
        outcome.finishedAtCall = op.isFinished();
        outcome.executingAtCall = op.isExecuting();
    };
    operation->setSuccessBlock([&outcome, note](QZURLRequestOperation& op, const Value::Data& data) {
        note(op);
        outcome.body = std::string(data.begin(), data.end());
    });
    operation->setFailureBlock([&outcome, note](QZURLRequestOperation& op, const std::shared_ptr<NSError>& error) {
        note(op);
        outcome.error = error;
    });
    return operation;
}

// Runs the main run loop until a block was called, then a little longer to catch a second call.
void settle(const Outcome& outcome)
{
    // Waits up to 20 seconds for the first call. It then runs the loop 0.2 seconds longer on a
    // condition that is never true, so a late second call gets counted.
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return outcome.calls > 0; }, 20));
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
}

// Binds to loopback port 0 so the system picks a free port, reads the port back and closes the
// socket. Nothing listens there afterwards, so a connection is refused.
int closedLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class QZURLRequestOperationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QZURLRequestOperation::setMaximumBodyLength(QZURLRequestOperation::kDefaultMaximumBodyLength);
    }
    TesselFixtureServer server;
};

TEST_F(QZURLRequestOperationTest, EachExchangeEndsInExactlyOneBlockOnTheMainThreadAfterFinishing)
{
    struct Case {
        const char* name;
        std::function<std::string(TesselFixtureServer&)> prepare;  // answers the URL
        std::optional<std::string> body;                           // success with this body
        std::optional<NSInteger> errorCode;                        // else failure (any code when nullopt)
        double timeout = 600;
    };
    // 2048 bytes is twice the 1024-byte cap set below.
    const std::string big(2048, 'x');
    const std::vector<Case> cases = {
        {"500 with HTML",
         [](auto& s) {
             // A 500 status still counts as success: the body arrives with no error.
             s.setRoute("/boom", Response::text("<html>oops</html>", 500, "text/html"));
             return s.url("/boom");
         },
         std::string("<html>oops</html>"), std::nullopt},
        {"empty 200",
         [](auto& s) {
             s.setRoute("/empty", Response::text(""));
             return s.url("/empty");
         },
         std::string(), std::nullopt},
        {"302: the final body only",
         [](auto& s) {
             // The redirect's own body is thrown away, and only the final body is delivered.
             auto hop = Response::redirect("/final");
             hop.body = "redirect body";
             s.setRoute("/start", hop);
             s.setRoute("/final", Response::text("final"));
             return s.url("/start");
         },
         std::string("final"), std::nullopt},
        {"closed loopback port",
         [](auto&) { return "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x"; }, std::nullopt,
         NSURLErrorCannotConnectToHost},
        {"body dropped midway",
         [big](auto& s) {
             auto dropped = Response::text(big);
             // The server closes after 100 of 2048 bytes. Any code in the URL error domain is
             // accepted.
             dropped.dropAfterBytes = 100;
             s.setRoute("/dropped", dropped);
             return s.url("/dropped");
         },
         std::nullopt, std::nullopt},
        {"stalled past the timeout",
         [](auto& s) {
             auto stalled = Response::text("late");
             // The route stalls until releaseStalls at the end, and the 0.5-second timeout turns
             // this into NSURLErrorTimedOut.
             stalled.stalls = true;
             s.setRoute("/stalled", stalled);
             return s.url("/stalled");
         },
         std::nullopt, NSURLErrorTimedOut, 0.5},
        {"file URL", [](auto&) { return std::string("file:///etc/hostname"); }, std::nullopt, NSURLErrorUnsupportedURL},
        {"redirect to a file URL",
         [](auto& s) {
             // Following a redirect to a file URL must fail too; the code is not checked.
             s.setRoute("/to-file", Response::redirect("file:///etc/hostname"));
             return s.url("/to-file");
         },
         std::nullopt, std::nullopt},
        {"body past the cap without a length",
         [big](auto& s) {
             auto unannounced = Response::text(big);
             // With no Content-Length the cap is met only while reading. The next case announces
             // the length, and both expect the same code.
             unannounced.sendsContentLength = false;
             s.setRoute("/unannounced", unannounced);
             return s.url("/unannounced");
         },
         std::nullopt, NSURLErrorDataLengthExceedsMaximum},
        {"Content-Length past the cap",
         [big](auto& s) {
             s.setRoute("/announced", Response::text(big));
             return s.url("/announced");
         },
         std::nullopt, NSURLErrorDataLengthExceedsMaximum},
    };
    QZURLRequestOperation::setMaximumBodyLength(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        auto operation = makeOperation(c.prepare(server), outcome, c.timeout);
        // The thread is joined at once, so start runs off the main thread while the blocks must
        // still come on it.
        std::thread([operation] { operation->start(); }).join();  // started from any thread
        settle(outcome);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.offMainThread);
        EXPECT_TRUE(outcome.finishedAtCall);
        EXPECT_FALSE(outcome.executingAtCall);
        EXPECT_EQ(operation->connection(), nullptr);
        if (c.body) {
            EXPECT_EQ(outcome.body, c.body);
            EXPECT_EQ(outcome.error, nullptr);
        } else {
            EXPECT_FALSE(outcome.body.has_value());
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
            if (c.errorCode) {
                EXPECT_EQ(outcome.error->code(), *c.errorCode);
            }
        }
    }
    // Lets the stalled route's response end, so the fixture server is not left holding it at
    // teardown.
    server.releaseStalls();
}

TEST_F(QZURLRequestOperationTest, ACancelledOperationFinishesWithoutABlockOrARequest)
{
    server.setRoute("/doc", Response::text("{}"));
    Outcome outcome;
    auto operation = makeOperation(server.url("/doc"), outcome);
    // Cancelled before it is queued: the queue must finish it with no request sent and no block
    // called.
    operation->cancel();
    auto queue = NSOperationQueue::queue();
    queue->addOperation(operation);
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return operation->isFinished(); }, 10));
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(server.requestCount("/doc"), 0);
}

TEST_F(QZURLRequestOperationTest, StartingTwiceBeforeOrAfterTheEndSendsOneRequest)
{
    server.setRoute("/doc", Response::text("{}"));
    Outcome outcome;
    auto operation = makeOperation(server.url("/doc"), outcome);
    // The second start comes while executing and the third after finishing. The test expects both
    // to be ignored: one request, one block.
    operation->start();
    operation->start();
    EXPECT_TRUE(operation->isExecuting());
    settle(outcome);
    operation->start();
    DispatchRunLoop::runUntil([] { return false; }, 0.3);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(server.requestCount("/doc"), 1);
    EXPECT_TRUE(operation->isFinished());
}

TEST_F(QZURLRequestOperationTest, AQueueOfWidthOneStartsTheNextRequestWhileTheFirstBlockRuns)
{
    server.setRoute("/first", Response::text("1"));
    server.setRoute("/second", Response::text("2"));
    auto queue = NSOperationQueue::queue();
    // Width one, so the second operation can start only once the first gives up its slot.
    queue->setMaxConcurrentOperationCount(1);
    Outcome first;
    Outcome second;
    bool secondRequestSeenInsideFirstBlock = false;
    auto firstOperation = makeOperation(server.url("/first"), first);
    // Replaces the success block from makeOperation, so first.body stays unset. The block holds
    // the main thread for up to 10 seconds while polling for the second request.
    firstOperation->setSuccessBlock([&](QZURLRequestOperation&, const Value::Data&) {
        ++first.calls;
        // The main thread is held here: only a freed slot lets the second request out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.requestCount("/second") == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // True only if the first operation left the queue before its success block returned on the
        // main thread.
        secondRequestSeenInsideFirstBlock = server.requestCount("/second") == 1;
    });
    queue->addOperation(firstOperation);
    queue->addOperation(makeOperation(server.url("/second"), second));
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return first.calls == 1 && second.calls == 1; }, 20));
    EXPECT_TRUE(secondRequestSeenInsideFirstBlock);
    EXPECT_EQ(second.body, std::string("2"));
}

}  // namespace

}  // namespace tessel

/*
 * Integration tests of URL loading against a local fixture server, with each load reported through
 * a delegate that logs its callbacks as named steps. SetUp scales every network timeout by 0.02 so
 * idle and total limits expire in fractions of a second, and TearDown restores the settings. Table
 * cases check step order, error domain and code, status, body and expected length. Further tests
 * cover the total limit on synchronous sends, cancelling from a data callback, and method, header
 * and body delivery with proxy variables set. The rest cover unfollowed redirects, the synchronous
 * body cap, and stopping background work during stalled transfers.
 */
#include "Network/NSURLConnection.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Dispatch/DispatchShutdown.h"
#include "Foundation/PlatformSettings.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURLError.h"
#include "testing/TesselFixtureServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessel {

namespace {

using Response = TesselFixtureServer::Response;

// Records every delegate step as text, checking each arrives on the main thread.
class RecordingDelegate : public NSURLConnectionDataDelegate {
public:
    // One entry per callback kind in arrival order; tests compare the whole list, so an extra or
    // missing callback fails them.
    std::vector<std::string> steps;
    std::string body;
    std::shared_ptr<NSHTTPURLResponse> response;
    std::shared_ptr<NSError> error;
    // Set by note() when any callback runs off the main thread; the table test checks it stays
    // false.
    bool offMainThread = false;
    bool ended = false;
    // Optional hook run after each chunk is appended, given the connection, so a test can act from
    // inside the callback (the cancel test calls cancel()).
    std::function<void(NSURLConnection&)> onData;

    void connectionDidReceiveResponse(NSURLConnection&, const std::shared_ptr<NSURLResponse>& r) override
    {
        note("response");
        // Null when the response is not an HTTP response, since dynamic_pointer_cast answers null
        // on a type mismatch.
        response = std::dynamic_pointer_cast<NSHTTPURLResponse>(r);
    }
    void connectionDidReceiveData(NSURLConnection& connection, const std::vector<std::uint8_t>& data) override
    {
        // Consecutive chunks record a single "data" step, so the step list does not depend on how
        // the body is split; every byte still goes to body.
        if (steps.empty() || steps.back() != "data") note("data");
        body.append(data.begin(), data.end());
        if (onData) onData(connection);
    }
    void connectionDidFinishLoading(NSURLConnection&) override
    {
        note("finished");
        ended = true;
    }
    void connectionDidFailWithError(NSURLConnection&, const std::shared_ptr<NSError>& e) override
    {
        note("failed");
        error = e;
        ended = true;
    }

private:
    void note(const char* step)
    {
        // The thread check is kept apart from the step list, so a wrong-thread call is flagged
        // even when the steps themselves match.
        if (!DispatchMainQueue::isMainThread()) offMainThread = true;
        steps.push_back(step);
    }
};

// Answers a loopback port that nothing listens on. Binding to port 0 lets the system pick a free
// port, getsockname reads which one, and closing the socket frees it again. A connection there is
// refused unless something else takes the port meanwhile.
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

// Ordinary loads get a long timeout: sanitizer builds are slow, and the idle limit is tested apart.
constexpr double kPatient = 600;

// Loads url asynchronously with the given idle (timeout) and whole-load (total) limits, then runs
// the main run loop until the delegate reports an end, for at most 10 s; an EXPECT fails if it
// never ends.
std::shared_ptr<RecordingDelegate> load(const std::string& url, double timeout = kPatient, double total = kPatient)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request =
        NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url), NSURLRequestUseProtocolCachePolicy, timeout);
    request->setTotalTimeoutInterval(total);
    auto connection = NSURLConnection::connectionWithRequest(request, delegate, false);
    // The connection was made with false and is started here from a separate thread. The
    // delegate's main-thread check then shows callbacks reach the main thread whichever thread
    // started the load.
    std::thread([connection] { connection->start(); }).join();  // started from any thread
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return delegate->ended; }, 10));
    return delegate;
}

struct LoadCase {
    const char* name;
    std::function<std::string(TesselFixtureServer&)> prepare;  // answers the URL to load
    std::vector<std::string> steps;
    std::optional<NSInteger> errorCode;
    int status = 0;
    std::string body;
    // -1 is a real expectation: the no-content-length case asks for it.
    std::int64_t expectedLength = -2;  // -2: not checked
    double timeout = kPatient;
    double total = kPatient;
};

// One byte a second for 100 seconds: never idle, so only the whole load's limit ends it.
Response trickle()
{
    Response r = Response::text(std::string(100, 't'));
    // Pauses are 1 s, well under the 12 s that the patient idle limit scales to. Only a total
    // limit can end the load: the trickle case's 150 s reads as 3 s.
    r.trickleSeconds = 1;
    return r;
}

class NSURLConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformSettings::setNetworkTimeoutScale(0.02); }  // 15 s reads as 0.3 s
    // Restores the platform settings, undoing the timeout scale for later tests.
    void TearDown() override { PlatformSettings::reset(); }
    TesselFixtureServer server;
};

TEST_F(NSURLConnectionTest, LoadsReportStepsInOrderOnTheMainThread)
{
    // The step list of a load that ends normally with a non-empty body.
    const std::vector<std::string> ok{"response", "data", "finished"};
    const std::vector<LoadCase> cases = {
        {"server error with a body is no error",
         [](auto& s) {
             s.setRoute("/boom", Response::text("<html>oops</html>", 500, "text/html"));
             return s.url("/boom");
         },
         ok, std::nullopt, 500, "<html>oops</html>", 17},
        {"empty body",
         [](auto& s) {
             s.setRoute("/empty", Response::text("", 200));
             return s.url("/empty");
         },
         {"response", "finished"},
         std::nullopt,
         200,
         "",
         0},
        {"redirect delivers the final body only",
         [](auto& s) {
             auto hop = Response::redirect("/final");
             hop.body = "redirect body";
             s.setRoute("/start", hop);
             // The fixture server replaces @BASE@ with its base URL, as the check after the loop
             // shows. This case's empty expected body skips the table's body check, so that check
             // is left to the later direct load.
             s.setRoute("/final", Response::text("{\"at\": \"@BASE@/final\"}"));
             return s.url("/start");
         },
         ok, std::nullopt, 200, "", -2},
        {"redirect loop",
         [](auto& s) {
             // A redirect to itself never settles, so the load must give up with a
             // too-many-redirects error instead of looping.
             s.setRoute("/loop", Response::redirect("/loop"));
             return s.url("/loop");
         },
         {"failed"},
         NSURLErrorHTTPTooManyRedirects,
         0,
         "",
         -2},
        {"file URL",
         [](auto&) { return std::string("file:///etc/hostname"); },
         {"failed"},
         NSURLErrorUnsupportedURL,
         0,
         "",
         -2},
        {"redirect to a file URL",
         [](auto& s) {
             // The server answers /to-file, and the file URL it points to is then refused, so the
             // failure comes after one HTTP request (counted after the loop).
             s.setRoute("/to-file", Response::redirect("file:///etc/hostname"));
             return s.url("/to-file");
         },
         {"failed"},
         NSURLErrorUnsupportedURL,
         0,
         "",
         -2},
        {"closed loopback port",
         [](auto&) { return "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x"; },
         {"failed"},
         NSURLErrorCannotConnectToHost,
         0,
         "",
         -2},
        {"connection dropped mid-body",
         [](auto& s) {
             Response r = Response::text(std::string(100000, 'x'));
             // The server closes the connection after 1000 of 100000 bytes, so a response and some
             // data arrive before the failure.
             r.dropAfterBytes = 1000;
             s.setRoute("/drop", r);
             return s.url("/drop");
         },
         {"response", "data", "failed"},
         NSURLErrorNetworkConnectionLost,
         0,
         "",
         -2},
        {"stall past the idle limit",
         [](auto& s) {
             Response r = Response::text("late");
             // The server holds the response, so the 15 s idle limit this case sets (0.3 s scaled)
             // expires before any response step.
             r.stalls = true;
             s.setRoute("/stall", r);
             return s.url("/stall");
         },
         {"failed"},
         NSURLErrorTimedOut,
         0,
         "",
         -2,
         15},
        {"one byte a second past the total limit",
         [](auto& s) {
             s.setRoute("/trickle", trickle());
             return s.url("/trickle");
         },
         {"response", "data", "failed"},
         NSURLErrorTimedOut,
         0,
         "",
         -2,
         kPatient,
         150},
        {"no content length",
         [](auto& s) {
             Response r = Response::text("streamed body");
             // Without a Content-Length header the response's expected content length must be -1.
             r.sendsContentLength = false;
             s.setRoute("/stream", r);
             return s.url("/stream");
         },
         ok, std::nullopt, 200, "streamed body", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // prepare registers the case's routes on this test's server and answers the URL to load.
        auto delegate = load(c.prepare(server), c.timeout, c.total);
        // On a step mismatch the error text, if any, is printed to show why the load failed.
        EXPECT_EQ(delegate->steps, c.steps) << (delegate->error ? delegate->error->localizedDescription() : "");
        EXPECT_FALSE(delegate->offMainThread);
        if (c.errorCode) {
            ASSERT_TRUE(delegate->error);
            EXPECT_EQ(delegate->error->domain(), NSURLErrorDomain);
            EXPECT_EQ(delegate->error->code(), *c.errorCode) << delegate->error->localizedDescription();
        } else {
            EXPECT_FALSE(delegate->error);
            ASSERT_TRUE(delegate->response);
            EXPECT_EQ(delegate->response->statusCode(), c.status);
            // An empty expected body means the body is not compared. The empty-body case therefore
            // relies on its step list having no data step and on its length of 0.
            if (!c.body.empty()) {
                EXPECT_EQ(delegate->body, c.body);
            }
            if (c.expectedLength != -2) {
                EXPECT_EQ(delegate->response->expectedContentLength(), c.expectedLength);
            }
        }
    }
    // The redirect's own body never reached the delegate, and its response named the final URL.
    auto redirected = load(server.url("/start"));
    EXPECT_EQ(redirected->body, "{\"at\": \"" + server.baseURL() + "/final\"}");
    EXPECT_EQ(redirected->response->URL()->absoluteString(), server.url("/final"));
    // /to-file was hit once, so the unsupported-URL failure in that case came after the redirect
    // was fetched, not before.
    EXPECT_EQ(server.requestCount("/to-file"), 1);
}

TEST_F(NSURLConnectionTest, EveryLoadHasATotalLimitSynchronousOnesToo)
{
    // A request made without an explicit total limit carries the default one, which the
    // synchronous send below relies on.
    EXPECT_EQ(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/x")))->totalTimeoutInterval(),
              NSURLRequestDefaultTotalTimeoutInterval);
    server.setRoute("/trickle", trickle());
    // The default limit, scaled: 300 s reads as 6 s, while the 100-byte body would take 100 s.
    std::shared_ptr<NSError> error;
    std::optional<Value::Data> body;
    const auto start = std::chrono::steady_clock::now();
    // The synchronous send blocks its own thread until the load ends. Its idle timeout is the
    // patient one (12 s scaled), so only the default total limit (6 s scaled) can end it.
    std::thread([&] {
        body = NSURLConnection::sendSynchronousRequest(
            NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/trickle")),
                                         NSURLRequestUseProtocolCachePolicy, kPatient),
            nullptr, &error);
    }).join();
    EXPECT_FALSE(body);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSURLErrorTimedOut);
    // The error text reports the scaled limit of 6 s.
    EXPECT_NE(error->localizedDescription().find("6 seconds"), std::string::npos) << error->localizedDescription();
    // Well under the 100 s the body needs, showing the limit ended the load rather than the body
    // finishing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(NSURLConnectionTest, CancelFromTheDataStepEndsTheLoadWithNoFurtherCall)
{
    // 4 << 20 is 4194304 bytes; the test expects the first delivered chunk to be smaller than
    // this.
    Response big = Response::text(std::string(4 << 20, 'z'));
    server.setRoute("/big", big);
    auto delegate = std::make_shared<RecordingDelegate>();
    // Cancels from inside the first data callback; any later callback would add a step.
    delegate->onData = [](NSURLConnection& connection) { connection.cancel(); };
    auto connection = NSURLConnection::connectionWithRequest(
        NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/big")), NSURLRequestUseProtocolCachePolicy,
                                     kPatient),
        delegate, true);
    connection.reset();  // the running load holds itself
    // Waits up to 10 s for the data step; the result is not checked here because the step list
    // check below covers it.
    DispatchRunLoop::runUntil([&] { return !delegate->steps.empty() && delegate->steps.back() == "data"; }, 10);
    // Any callback still queued runs during these 0.3 s, so the check below sees it.
    DispatchRunLoop::runUntil([] { return false; }, 0.3);  // anything still queued runs now
    // No finished or failed step follows the cancel.
    EXPECT_EQ(delegate->steps, (std::vector<std::string>{"response", "data"}));
    // Less than the full body was delivered, so the cancel stopped the transfer early.
    EXPECT_LT(delegate->body.size(), big.body.size());
}

TEST_F(NSURLConnectionTest, SendsMethodHeadersAndBodyAndIgnoresProxyVariables)
{
    // A proxy named by the environment would capture loopback traffic; it must not be used.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).c_str(), 1);
    // An empty no_proxy exempts no host, so only the connection itself keeps the loopback request
    // off the proxy. The proxy port is closed, so using it would fail the send.
    setenv("no_proxy", "", 1);
    server.setRoute("/upload", Response::text("taken", 201));
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/upload")),
                                                       NSURLRequestUseProtocolCachePolicy, kPatient);
    request->setTotalTimeoutInterval(kPatient);
    request->setHTTPMethod("POST");
    // The logged checks below read these header names in other letter cases.
    request->setValueForHTTPHeaderField("1700000000", "x-upload-time");
    request->setValueForHTTPHeaderField("application/x-gzip", "Content-Type");
    // Built with an explicit length of 6 so the embedded NUL byte and the bytes after it stay in
    // the body.
    std::string bytes("\x1f\x8b\0\x01zz", 6);
    request->setHTTPBody(Value::Data(bytes.begin(), bytes.end()));

    std::shared_ptr<NSURLResponse> response;
    std::shared_ptr<NSError> error;
    std::optional<Value::Data> body;
    std::thread([&] { body = NSURLConnection::sendSynchronousRequest(request, &response, &error); }).join();
    // Cleared right after the send so the proxy variable does not reach later tests.
    unsetenv("http_proxy");
    ASSERT_TRUE(body) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(std::string(body->begin(), body->end()), "taken");
    EXPECT_EQ(std::dynamic_pointer_cast<NSHTTPURLResponse>(response)->statusCode(), 201);
    // The server is a fixture member made anew for each test, so its first logged request is this
    // upload.
    auto logged = server.requests().at(0);
    EXPECT_EQ(logged.method, "POST");
    EXPECT_EQ(logged.header("X-Upload-Time"), "1700000000");
    EXPECT_EQ(logged.header("content-type"), "application/x-gzip");
    EXPECT_EQ(logged.body, bytes);
}

// A request that does not follow redirects is answered by the redirect itself, for a POST of
// every redirect status: its status, Location and body, under the URL posted to.
TEST_F(NSURLConnectionTest, ARequestThatDoesNotFollowRedirectsIsAnsweredByTheRedirect)
{
    server.setRoute("/final", Response::text("final"));
    // Every redirect status is tried with a POST body, since with following off none of them may
    // be followed.
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        Response hop = Response::redirect(server.url("/final"), status);
        hop.body = "moved";
        // Replacing the /start route each round gives that round's status.
        server.setRoute("/start", hop);
        auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/start")),
                                                           NSURLRequestUseProtocolCachePolicy, kPatient);
        request->setTotalTimeoutInterval(kPatient);
        request->setHTTPMethod("POST");
        request->setHTTPBody(Value::Data{'x'});
        // With following off, the redirect response is the final answer: its body, status and
        // Location reach the caller.
        request->setHTTPShouldFollowRedirects(false);
        std::shared_ptr<NSURLResponse> response;
        std::shared_ptr<NSError> error;
        std::optional<Value::Data> body;
        std::thread([&] { body = NSURLConnection::sendSynchronousRequest(request, &response, &error); }).join();
        ASSERT_TRUE(body) << (error ? error->localizedDescription() : "");
        EXPECT_EQ(std::string(body->begin(), body->end()), "moved");
        auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
        ASSERT_TRUE(http);
        EXPECT_EQ(http->statusCode(), status);
        EXPECT_EQ(http->valueForHTTPHeaderField("location"), server.url("/final"));
        // The response keeps the URL posted to, not the Location target.
        EXPECT_EQ(http->URL()->absoluteString(), server.url("/start"));
    }
    // No round ever requested the redirect target.
    EXPECT_EQ(server.requestCount("/final"), 0);
}

TEST_F(NSURLConnectionTest, SynchronousSendCapsTheBody)
{
    // One byte over the cap, sent once with a Content-Length and once without. The cap must hold
    // whether the size is known in advance or only found while reading.
    Response known = Response::text(std::string(NSURLConnection::kSynchronousBodyLimit + 1, 'k'));
    Response unknown = known;
    unknown.sendsContentLength = false;
    server.setRoute("/known", known);
    server.setRoute("/unknown", unknown);
    // Exactly at the cap, which must be accepted whole.
    server.setRoute("/fits", Response::text(std::string(NSURLConnection::kSynchronousBodyLimit, 'f')));
    for (const char* path : {"/known", "/unknown", "/fits"}) {
        SCOPED_TRACE(path);
        std::shared_ptr<NSError> error;
        std::optional<Value::Data> body;
        std::thread([&] {
            // 16 MiB take a while under a sanitizer: the scaled default total (6 s) is not enough.
            auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url(path)),
                                                               NSURLRequestUseProtocolCachePolicy, kPatient);
            request->setTotalTimeoutInterval(kPatient);
            body = NSURLConnection::sendSynchronousRequest(request, nullptr, &error);
        }).join();
        if (std::string(path) == "/fits") {
            ASSERT_TRUE(body);
            EXPECT_EQ(body->size(), NSURLConnection::kSynchronousBodyLimit);
        } else {
            // Over the cap the send answers no body at all rather than a truncated one, plus a
            // DataLengthExceedsMaximum error.
            EXPECT_FALSE(body);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), NSURLErrorDataLengthExceedsMaximum);
        }
    }
}

// A service that never answers: the stop of the background work drops the transfers under way at
// once, a load's delegate hears nothing more, and a block waiting in a synchronous load goes no
// further. (The stop is for good: this case's process does nothing else.)
TEST_F(NSURLConnectionTest, TheStopDropsTransfersToAServiceThatNeverAnswers)
{
    Response never;
    never.stalls = true;
    server.setRoute("/never", never);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = NSURLConnection::connectionWithRequest(
        NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/never")), NSURLRequestUseProtocolCachePolicy,
                                     kPatient),
        delegate, true);
    // Atomic because they are written on a global-queue thread and read on the test thread.
    std::atomic<bool> waiting{false}, wentOn{false};
    // The synchronous load runs on a global queue, so the test thread stays free to pump the main
    // run loop and then stop the background work.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        waiting = true;
        NSURLConnection::sendSynchronousRequest(
            NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/never")), NSURLRequestUseProtocolCachePolicy,
                                         kPatient),
            nullptr, nullptr);
        wentOn = true;
    });
    while (server.requestCount("/never") < 2 || !waiting) DispatchRunLoop::runUntil([] { return false; }, 0.01);

    // Timing starts only after the loop above has seen both stalled requests reach the server and
    // the block begin waiting, so it measures the stop alone.
    const auto start = std::chrono::steady_clock::now();
    // stop is allowed up to 20 s but must answer true in under 2 s, showing the stalled transfers
    // are dropped at once rather than waited out.
    EXPECT_TRUE(DispatchShutdown::stop(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Releasing the stalls after the stop lets the server answer. The 200 ms sleep gives any late
    // delivery time to show up as a step or as wentOn.
    server.releaseStalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(wentOn);
    // The asynchronous load reported nothing, not even a failure.
    EXPECT_EQ(delegate->steps, std::vector<std::string>{});
}

}  // namespace

}  // namespace tessel

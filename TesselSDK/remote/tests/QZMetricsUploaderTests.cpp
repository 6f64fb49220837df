/*
 * Tests the analytics uploader against a loopback fixture server. The gzip and percent-encoding
 * helpers are checked on their own. Uploads run through the shared session with the clock frozen
 * at a virtual time. Every upload goes through the fixture's upload helper, which starts the
 * uploader, waits for the critical group, and expects exactly one result callback and an idle
 * uploader. Each test fills the store on the session queue, sets the server's answer per path, and
 * then compares what the server logged with the rows that remain. Attribution bodies are read back
 * through formFields, which splits and decodes a form body.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Foundation/NSLogCapture.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/tests/QZMetricsTestConnection.h"
#include "TesselSDK/remote/tests/QZMetricsTestSupport.h"

namespace tessel {

namespace {

using Kind = QZMetricsUploadResult::Kind;

TEST(QZMetricsUploaderGzipTest, CompressesToGzipThatInflatesBack)
{
    // An empty input gives empty Data, not nullopt. nullopt is reserved for the failure case
    // checked at the end.
    EXPECT_EQ(QZMetricsUploader::gzipDeflatedDataWithData({}), Value::Data{});
    // The fixed seed makes the noise, and so the compressed size, the same on every run.
    std::mt19937 random(7);
    Value::Data noise(100 * 1024);  // incompressible: the output grows past several 16 KB steps
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    // Both inputs, one byte and 100 KB of noise, must start with the gzip magic 1f 8b and inflate
    // back byte for byte.
    for (const Value::Data& input : {Value::Data{'x'}, noise}) {
        std::optional<Value::Data> gzip = QZMetricsUploader::gzipDeflatedDataWithData(input);
        ASSERT_TRUE(gzip);
        ASSERT_GE(gzip->size(), 2u);
        EXPECT_EQ((*gzip)[0], 0x1f);
        EXPECT_EQ((*gzip)[1], 0x8b);
        EXPECT_EQ(QZTestInflated(*gzip), std::string(input.begin(), input.end()));
    }
    // zlib that cannot get the memory a deflate stream needs fails to start: no data at all.
    EXPECT_EQ(QZMetricsUploader::gzipDeflatedDataWithData({'x'}, 1024), std::nullopt);
}

TEST(QZMetricsUploaderEncodingTest, PercentEncodesEveryByteOutsideTheUnreservedSet)
{
    // The unreserved set is letters, digits and - . _ ~, which pass through unchanged. Every other
    // byte becomes %XX in upper-case hex, and UTF-8 is encoded byte by byte, so é (C3 A9) becomes
    // %C3%A9.
    EXPECT_EQ(QZMetricsUploader::percentEncoded("Az09-._~"), "Az09-._~");
    EXPECT_EQ(QZMetricsUploader::percentEncoded("a&b=c d+e%f/\xC3\xA9"), "a%26b%3Dc%20d%2Be%25f%2F%C3%A9");
}

class QZMetricsUploaderTest : public QZMetricsSessionTestBase {
protected:
    QZMetricsUploaderTest()
    {
        // The clock is frozen at 1700000000.5, and the x-upload-time header carries it as
        // 1700000000 with the fraction dropped.
        DispatchClock::useVirtualTime(true);
        DispatchClock::setSecondsSince1970(1700000000.5);
    }
    // This destructor runs before the base destructor, so the base's wait for pending uploads
    // already sees the real clock.
    ~QZMetricsUploaderTest() override { DispatchClock::useVirtualTime(false); }

    // Unstaged "u", then header 1 with "a" and "b", then header 2 with "c".
    void fillStore()
    {
        // Each header takes the next upload number, and staging ties the events added since the
        // previous staging to that header's row. "u" is added after both stagings, so it stays
        // unstaged.
        onQueue([](QZMetricsDatabase& db) {
            int sequence = 0;
            std::int64_t row = 0;
            db.addEventWithBlobString("a\n");
            db.addEventWithBlobString("b\n");
            db.incrementLastUploadNumber(sequence);
            db.addHeaderWithSequenceNumber(sequence, "H1\n", &row);
            db.stageEventsForUpload(row);
            db.addEventWithBlobString("c\n");
            db.incrementLastUploadNumber(sequence);
            db.addHeaderWithSequenceNumber(sequence, "H2\n", &row);
            db.stageEventsForUpload(row);
            return db.addEventWithBlobString("u\n");
        });
    }

    // The helper reads the install id on the session queue and sends client version 3.3.11. After
    // waiting, it expects exactly one result callback and an idle uploader, so an upload path that
    // reports twice, or never, fails here.
    QZMetricsUploadResult upload(const std::optional<std::string>& serviceHost,
                                 QZMetricsUploader::ResultCallback callback = nullptr,
                                 const std::string& applicationKey = kQZAnalyticsApplicationKey)
    {
        QZMetricsUploadResult outcome;
        int calls = 0;
        std::optional<std::string> installId = onQueue([](QZMetricsDatabase& db) { return db.installId(); });
        session->uploader().uploaderWithApplicationKey(applicationKey, false, serviceHost, installId, "3.3.11",
                                                       std::move(callback), [&](const QZMetricsUploadResult& result) {
                                                           outcome = result;
                                                           ++calls;
                                                       });
        waitForUploads();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(session->uploader().isUploading());
        return outcome;
    }
};

TEST_F(QZMetricsUploaderTest, PostsTheWaitingRowsCompressedAndDeletesThemOnceAccepted)
{
    fillStore();
    std::string installId = *onQueue([](QZMetricsDatabase& db) { return db.installId(); });
    // The server logs and routes the path decoded.
    const std::string path = "/api/v2/applications/k/1 \xC3\xA9/uploads";
    server.setRoute(path, TesselFixtureServer::Response::text("", 200));

    // The key holds a slash, a space and é, so it must go into the URL encoded as k%2F1%20%C3%A9.
    // The server decodes that back to the routed path.
    QZMetricsUploadResult result = upload(host(), nullptr, "k/1 \xC3\xA9");
    EXPECT_EQ(result.description(), "accepted (HTTP 200)");
    ASSERT_EQ(server.requests().size(), 1u);
    const TesselFixtureServer::LoggedRequest request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, path);
    EXPECT_EQ(request.header("x-upload-time"), "1700000000");
    EXPECT_EQ(request.header("x-install-id"), installId);
    EXPECT_EQ(request.header("x-client-version"), "3.3.11");
    EXPECT_EQ(request.header("Content-Type"), "application/x-gzip");
    EXPECT_EQ(request.header("Content-Encoding"), "gzip");
    // The body order is the unstaged event first, then each header followed by its staged events:
    // u, H1, a, b, H2, c.
    const std::string blob = "u\nH1\na\nb\nH2\nc\n";
    Value::Data bytes(blob.begin(), blob.end());
    // Compressing the same bytes again gives the expected length, so this comparison holds only if
    // compression produces the same size for the same input.
    EXPECT_EQ(request.header("Content-Length"),
              std::to_string(QZMetricsUploader::gzipDeflatedDataWithData(bytes)->size()));
    EXPECT_EQ(request.body, blob);  // decoded by the server
    // After a 200, every sent row is gone, headers included, and nothing is left to build a body
    // from.
    EXPECT_EQ(eventCount(), 0);
    EXPECT_EQ(onQueue([](QZMetricsDatabase& db) { return db.uploadBlobString(); }), "");
}

TEST_F(QZMetricsUploaderTest, TheRequestCarriesTheCompressedBytesAndTheirLength)
{
    const std::string blob = "{\"type\":\"event\"}\n";
    // The request is built directly from bytes that are already compressed, with no install id and
    // no client version.
    auto request = session->uploader().createRequestWithURL(
        NSURL::URLWithString(server.url("/x")), std::nullopt, std::nullopt,
        *QZMetricsUploader::gzipDeflatedDataWithData(Value::Data(blob.begin(), blob.end())));
    const Value::Data& body = request->HTTPBody();
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[0], 0x1f);
    EXPECT_EQ(body[1], 0x8b);
    EXPECT_EQ(request->valueForHTTPHeaderField("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(request->valueForHTTPHeaderField("x-install-id"), "");  // nil install id, no field
    EXPECT_EQ(request->valueForHTTPHeaderField("x-client-version"), "");
    EXPECT_EQ(request->timeoutInterval(), 60);
    std::vector<std::string> names;
    for (const auto& [name, value] : request->allHTTPHeaderFields()) names.push_back(name);
    // Only these four fields appear, in this order; neither absent optional field adds anything.
    EXPECT_EQ(names, (std::vector<std::string>{"x-upload-time", "Content-Type", "Content-Encoding", "Content-Length"}));
}

TEST_F(QZMetricsUploaderTest, StatusesDecideWhetherTheSentRowsGo)
{
    const struct {
        int status;
        const char* outcome;
        int eventsLeft;
    } cases[] = {
        {200, "accepted (HTTP 200)", 0}, {204, "accepted (HTTP 204)", 0}, {404, "discarded (HTTP 404)", 0},
        {500, "kept (HTTP 500)", 1},     {503, "kept (HTTP 503)", 1},     {408, "kept (HTTP 408)", 1},
        {429, "kept (HTTP 429)", 1},
    };
    // Each case starts from an emptied store holding one event. A 2xx deletes the rows as accepted
    // and 404 deletes them as discarded. 5xx, 408 and 429 keep them for a later upload.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The && returns a bool for onQueue, and the event is added only if the reset succeeded.
        onQueue([](QZMetricsDatabase& db) { return db.resetAnalyticsData() && db.addEventWithBlobString("e\n"); });
        server.setRoute(kQZTestUploadPath, TesselFixtureServer::Response::text("", c.status));
        EXPECT_EQ(upload(host()).description(), c.outcome);
        EXPECT_EQ(eventCount(), c.eventsLeft);
    }

    std::string closedHost;
    {
        // The server is started and destroyed inside the block, which leaves a port that nothing
        // listens on, so the connection is refused.
        TesselFixtureServer closed;
        closedHost = "127.0.0.1:" + std::to_string(closed.port());
    }
    QZMetricsUploadResult refused = upload(closedHost);
    EXPECT_EQ(refused.kind, Kind::TransportError);
    // rfind at position 0 checks only the prefix, because the text after it is not fixed here.
    EXPECT_EQ(refused.description().rfind("kept (transport error: ", 0), 0u) << refused.description();
    EXPECT_EQ(eventCount(), 1);
}

// A redirect is no answer from the service: the upload is not sent on, its rows stay for a later
// upload, and the attribution stays stored.
TEST_F(QZMetricsUploaderTest, ARedirectKeepsTheRowsAndIsNotFollowed)
{
    using Response = TesselFixtureServer::Response;
    // The redirect targets cover an HTML page answering 200, a path with no route, the upload path
    // itself, and a route that accepts, across 301, 302, 307 and 308.
    server.setRoute("/login", Response::text("<html><body>Sign in</body></html>", 200, "text/html"));
    server.setRoute("/elsewhere", Response::text("", 200));
    const struct {
        Response answer;
        const char* outcome;
    } cases[] = {
        {Response::redirect(server.url("/login"), 302), "kept (HTTP 302)"},
        {Response::redirect(server.url("/missing"), 302), "kept (HTTP 302)"},
        {Response::redirect(server.url(kQZTestUploadPath), 302), "kept (HTTP 302)"},  // a loop
        {Response::redirect(server.url("/elsewhere"), 301), "kept (HTTP 301)"},
        {Response::redirect(server.url("/elsewhere"), 307), "kept (HTTP 307)"},
        {Response::redirect(server.url("/elsewhere"), 308), "kept (HTTP 308)"},
    };
    // A single event is added once and must survive every case.
    onQueue([](QZMetricsDatabase& db) { return db.addEventWithBlobString("e\n"); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome + std::string(" to ") + c.answer.headers.front().second);
        const std::size_t before = server.requests().size();
        server.setRoute(kQZTestUploadPath, c.answer);
        EXPECT_EQ(upload(host()).description(), c.outcome);
        EXPECT_EQ(eventCount(), 1);
        const auto requests = server.requests();
        // Each case must produce exactly one new request, because following a redirect would log a
        // second request at its target.
        ASSERT_EQ(requests.size(), before + 1) << "the redirect was followed to " << requests.back().path;
        EXPECT_EQ(requests.back().method, "POST");
    }
    // A plain 200 afterwards shows that the kept row could still be sent, and that it goes once
    // accepted.
    server.setRoute(kQZTestUploadPath, Response::text("", 200));
    EXPECT_EQ(upload(host()).description(), "accepted (HTTP 200)");
    EXPECT_EQ(eventCount(), 0);

    const std::string path = std::string("/fb_install/") + kQZAnalyticsApplicationKey;
    server.setRoute(path, Response::redirect(server.url("/login"), 302));
    onQueue([](QZMetricsDatabase& db) { return db.setReferralAttribution("stored"); });
    session->uploader().uploaderReferralWithApplicationKey(kQZAnalyticsApplicationKey, host(), "first", std::nullopt,
                                                           std::nullopt, std::nullopt, std::nullopt);
    waitForUploads();
    EXPECT_EQ(onQueue([](QZMetricsDatabase& db) { return db.referralAttributionFromDb(); }), "stored");
    // This count covers the whole test: neither the uploads nor the attribution post ever reached
    // /login.
    EXPECT_EQ(server.requestCount("/login"), 0);
}

TEST_F(QZMetricsUploaderTest, NothingIsSentWhenNothingWaitsAndTheStoreIsVacuumed)
{
    onQueue([](QZMetricsDatabase& db) {
        const std::string big(1000, 'x');
        db.beginTransaction("fill");
        // 600 events of 1000 bytes each, about 600 KB, are written in one transaction, enough that
        // the file is still larger than kVacuumThresholdBytes after the rows are deleted.
        for (int i = 0; i < 600; ++i) db.addEventWithBlobString(big);
        db.releaseTransaction("fill");
        return db.resetAnalyticsData();  // deletes without shrinking the file
    });
    ASSERT_GT(onQueue([](QZMetricsDatabase& db) { return db.databaseSize(); }),
              QZMetricsDatabase::kVacuumThresholdBytes);
    // With no rows to send, no request is made, yet the file is still shrunk to the threshold or
    // below.
    EXPECT_EQ(upload(host()).kind, Kind::NothingToSend);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_LE(onQueue([](QZMetricsDatabase& db) { return db.databaseSize(); }),
              QZMetricsDatabase::kVacuumThresholdBytes);
}

TEST_F(QZMetricsUploaderTest, WithoutAddressOrWithoutCompressionNothingIsSentAndEveryRowKept)
{
    fillStore();
    // Without a service host the upload stops before any request is made.
    EXPECT_EQ(upload(std::nullopt).description(), "kept (no service address)");
    // A failed compression used to send an empty body, which a 2xx answer then took as the upload.
    session->uploader().setDeflateMemoryLimit(0);
    // A memory limit of 0 keeps zlib from starting, like the 1024-byte limit in the gzip test, so
    // the upload stops at compression.
    EXPECT_EQ(upload(host()).description(), "kept (compression failed)");
    EXPECT_TRUE(server.requests().empty());
    // The four events a, b, c and u remain. eventCount does not count the two header rows.
    EXPECT_EQ(eventCount(), 4);
    EXPECT_EQ(onQueue([](QZMetricsDatabase& db) { return db.uploadBlobString(); }), "u\nH1\na\nb\nH2\nc\n");
}

TEST_F(QZMetricsUploaderTest, AnUploadAskedForDuringAnotherIsLoggedAndDropped)
{
    session->setLoggingEnabled(true);
    NSLogCapture log;
    onQueue([](QZMetricsDatabase& db) { return db.addEventWithBlobString("{\"a\":1,\"b\":2}\n"); });
    TesselFixtureServer::Response held = TesselFixtureServer::Response::text("thanks", 200);
    // The held response is not sent until releaseStalls, which keeps the first upload in flight.
    held.stalls = true;
    server.setRoute(kQZTestUploadPath, held);
    std::vector<Value> bodies;
    QZMetricsUploadResult first;
    session->uploader().uploaderWithApplicationKey(
        kQZAnalyticsApplicationKey, false, host(), std::nullopt, std::nullopt,
        [&](const Value& result) { bodies.push_back(result); }, [&](const QZMetricsUploadResult& r) { first = r; });
    while (server.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    QZMetricsUploadResult second;
    // This call arrives while the first upload is stalled. Its result is already set when the call
    // returns, and it makes no request.
    session->uploader().uploaderWithApplicationKey(kQZAnalyticsApplicationKey, false, host(), std::nullopt,
                                                   std::nullopt, nullptr,
                                                   [&](const QZMetricsUploadResult& r) { second = r; });
    EXPECT_EQ(second.kind, Kind::AlreadyUploading);
    server.releaseStalls();
    waitForUploads();
    EXPECT_EQ(first.description(), "accepted (HTTP 200)");
    EXPECT_EQ(server.requests().size(), 1u);
    ASSERT_EQ(bodies.size(), 1u);
    // The response body reaches the callback as raw bytes under kQZMetricsKeyResponseBody.
    EXPECT_EQ(bodies[0],
              Value::dictionary({{kQZMetricsKeyResponseBody, Value(Value::Data{'t', 'h', 'a', 'n', 'k', 's'})}}));

    const std::string method =
        "-[QZMetricsUploader uploaderWithApplicationKey:useHTTPS:installId:libraryVersion:resultTarget:callback:]";
    // The length 14 is the uncompressed {"a":1,"b":2} plus its line feed. The logged JSON is
    // reformatted with one tab-indented member per line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               method + ":\n + Beginning upload process\n\n",
                               method + ":\n + Uploading data (length: 14)\n\n\t{\"a\":1,\n\t\"b\":2}\n\n\n",
                               method + ":\n + Upload already in progress.  Aborting.\n\n",
                               method + ":\n + Upload completed successfully. Response code 200\n\n",
                               method + ":\n + Response body: thanks\n\n",
                           }));

    // An empty body reaches no callback.
    onQueue([](QZMetricsDatabase& db) { return db.addEventWithBlobString("e\n"); });
    server.setRoute(kQZTestUploadPath, TesselFixtureServer::Response::text("", 204));
    upload(host(), [&](const Value& result) { bodies.push_back(result); });
    EXPECT_EQ(bodies.size(), 1u);
}

// The attribution fields of a form body, percent-decoded.
std::map<std::string, std::string> formFields(const std::string& body)
{
    // Each %XX becomes one byte, and a % with fewer than two characters after it is copied as it
    // is. A + stays a +, so a space can round-trip only because it is sent as %20.
    auto decode = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The <= makes an empty body, or one that ends in &, still yield a last pair, which then fails
    // the = check. For "x=1&y=2" the pairs are x=1 and y=2, and the loop ends with start at 8.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        std::size_t equals = pair.find('=');
        EXPECT_NE(equals, std::string::npos) << pair;
        EXPECT_EQ(pair.find('=', equals + 1), std::string::npos) << "an unescaped '=' in " << pair;
        fields[pair.substr(0, equals)] = decode(pair.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

TEST_F(QZMetricsUploaderTest, AttributionValuesArriveIntactAndA2xxClearsTheStoredOne)
{
    const std::string path = std::string("/fb_install/") + kQZAnalyticsApplicationKey;
    // The first post on this path gets 503 and the second gets 200.
    server.setRoutes(path,
                     {TesselFixtureServer::Response::text("", 503), TesselFixtureServer::Response::text("", 200)});
    onQueue([](QZMetricsDatabase& db) { return db.setReferralAttribution("stored"); });
    // Each character here, &, =, space, +, % and UTF-8, would break or change a form body if it
    // were sent unencoded.
    const std::string awkward = "a&b=c d+e%f \xC3\xA9";
    const double created = onQueue([](QZMetricsDatabase& db) { return db.createdTimestamp(); });
    auto post = [&](std::optional<std::string> unique, std::optional<std::string> advertising) {
        session->uploader().uploaderReferralWithApplicationKey(kQZAnalyticsApplicationKey, host(), awkward, awkward,
                                                               "INSTALL", unique, advertising);
        waitForUploads();
    };
    post("U&1", std::nullopt);
    EXPECT_EQ(onQueue([](QZMetricsDatabase& db) { return db.referralAttributionFromDb(); }), "stored");  // 503 keeps
    // With both ids present the advertising id wins and is sent as dpid_type adid instead of udid.
    post("U&1", "A=2");
    EXPECT_EQ(onQueue([](QZMetricsDatabase& db) { return db.referralAttributionFromDb(); }), std::nullopt);
    // With only the first attribution, the body holds just the two first fields.
    session->uploader().uploaderReferralWithApplicationKey(kQZAnalyticsApplicationKey, host(), "first", std::nullopt,
                                                           std::nullopt, std::nullopt, std::nullopt);
    waitForUploads();

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    using Fields = std::map<std::string, std::string>;
    // The created timestamp is truncated to whole seconds, as the current date is truncated from
    // the frozen 1700000000.5.
    const std::string createdText = std::to_string(static_cast<long>(created));
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(formFields(requests[0].body), (Fields{{"fb_attrib_first", awkward},
                                                    {"fb_attrib_first_date", createdText},
                                                    {"fb_attrib_current", awkward},
                                                    {"fb_attrib_current_date", "1700000000"},
                                                    {"dpid_type", "udid"},
                                                    {"dpid", "U&1"},
                                                    {"install_id", "INSTALL"}}));
    EXPECT_EQ(formFields(requests[1].body)["dpid_type"], "adid");
    EXPECT_EQ(formFields(requests[1].body)["dpid"], "A=2");
    // Comparing raw text also fixes the field order for this case.
    EXPECT_EQ(requests[2].body, "fb_attrib_first=first&fb_attrib_first_date=" + createdText);
}

TEST_F(QZMetricsUploaderTest, WithoutAnInstallIdTheFieldIsLeftOut)
{
    // A second connection nulls the install id in the store file directly. upload then reads the
    // id from the store and passes none.
    QZMetricsTestConnection(QZMetricsDatabase::metricsDatabasePath()).exec("UPDATE metrics_info SET install_id = NULL");
    onQueue([](QZMetricsDatabase& db) { return db.addEventWithBlobString("e\n"); });
    EXPECT_EQ(upload(host()).description(), "discarded (HTTP 404)");  // no route
    ASSERT_EQ(server.requests().size(), 1u);
    bool hasInstallField = false;
    const TesselFixtureServer::LoggedRequest request = server.requests()[0];
    // The check looks for the field name itself, so a field sent with an empty value would still
    // fail.
    for (const auto& [name, value] : request.headers) hasInstallField |= name == "x-install-id";
    EXPECT_FALSE(hasInstallField);
}

}  // namespace

}  // namespace tessel

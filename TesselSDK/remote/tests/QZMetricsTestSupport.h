/*
 * Sets up the uploader tests. The sandbox first gets an Info.plist that names the fixture server
 * as the analytics service, and then the shared session is taken. Tests reach the store only
 * through onQueue, which runs a block synchronously on the session's queue, so the block sees
 * every write queued before it. waitForUploads blocks until the session's critical group is empty
 * and then flushes the queue once more. The destructor calls waitForUploads, so pending uploads
 * are waited for before the server and sandbox members are destroyed. QZTestInflated and
 * QZTestBlobs take an upload body apart: the first ungzips it and the second splits it into parsed
 * JSON lines.
 */
#pragma once
// Test support for the analytics session and uploader: a sandbox whose Info.plist names a
// loopback analytics service, the shared session made in it, and helpers that run on the
// session's queue and wait for its critical group.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchClock.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/analytics/QZMetricsSession.h"
#include "TesselSDK/remote/analytics/QZMetricsUploader.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

namespace tessel {

inline constexpr const char* kQZTestUploadPath =
    "/api/v2/applications/3c7a19e0b5d24f8a61e0c9d-7b2e4a10-9c3d-4e5f-a6b7-c8d9e0f1a2b3/uploads";

class QZMetricsSessionTestBase : public ::testing::Test {
protected:
    QZMetricsSessionTestBase()
    {
        // The plist is written before the session is taken on the next line, so the session is
        // made in a sandbox that already names the fixture server.
        sandbox.writeInfoPlist(Value::dictionary({{"CFBundleIdentifier", PlatformSettings::bundleIdentifier()},
                                                  {"TesselAPIKey", "KEY"},
                                                  {"TesselAnalyticsServiceURL", server.baseURL()}}));
        session = QZMetricsSession::shared();
    }
    ~QZMetricsSessionTestBase() override { waitForUploads(); }

    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }

    // Runs on the session's queue, after everything queued before.
    template <class F>
    auto onQueue(F work)
    {
        // The result is value-initialised, filled inside the block and returned afterwards.
        // Capturing it by reference works because dispatch_sync returns only after the block has
        // run. The block must return a non-void, default-constructible value, so callers that only
        // write to the store still return a flag.
        decltype(work(session->db())) result{};
        dispatch_sync(session->queue(), [&] { result = work(session->db()); });
        return result;
    }
    void waitForUploads()
    {
        // dispatch_group_wait returns 0 only if the group emptied within the 30 seconds. The
        // ASSERT fails the test, but it returns only from this helper.
        ASSERT_EQ(dispatch_group_wait(session->criticalGroup(), dispatch_time(DISPATCH_TIME_NOW, 30 * NSEC_PER_SEC)),
                  0);
        // The empty synchronous block makes sure that work already queued on the session queue has
        // run before the caller reads the store.
        dispatch_sync(session->queue(), [] {});
    }
    int eventCount()
    {
        return onQueue([](QZMetricsDatabase& db) { return db.eventCount(); });
    }
    std::vector<TesselFixtureServer::LoggedRequest> uploads() const
    {
        std::vector<TesselFixtureServer::LoggedRequest> found;
        // Only paths containing /uploads are kept, so attribution posts to /fb_install paths are
        // left out.
        for (const auto& request : server.requests())
            if (request.path.find("/uploads") != std::string::npos) found.push_back(request);
        return found;
    }

    TestSandbox sandbox;
    TesselFixtureServer server;
    std::shared_ptr<QZMetricsSession> session;
};

inline std::string QZTestInflated(const Value::Data& gzip)
{
    z_stream stream{};
    // Window bits 31 (15 plus 16) make zlib accept only a gzip wrapper, so a raw deflate stream or
    // a zlib-wrapped stream fails here.
    EXPECT_EQ(inflateInit2(&stream, 31), Z_OK);
    // The output is fixed at 1 MiB and inflate runs once with Z_FINISH. A body that inflates to
    // more than that never reaches Z_STREAM_END and fails the check.
    std::string out(1 << 20, '\0');
    stream.next_in = const_cast<Bytef*>(gzip.data());
    stream.avail_in = static_cast<uInt>(gzip.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// The lines of a body of blobs, each parsed.
inline std::vector<Value> QZTestBlobs(const std::string& body)
{
    std::vector<Value> blobs;
    std::size_t start = 0;
    // Every blob must end in a line feed. For "a\nb" the loop parses "a" and stops with start at
    // 2, so the check below fails because "b" was never parsed. An empty body gives no blobs and
    // passes.
    for (std::size_t end; (end = body.find('\n', start)) != std::string::npos; start = end + 1)
        blobs.push_back(Value::fromJSON(body.substr(start, end - start)));
    EXPECT_EQ(start, body.size()) << "a blob without its line feed";
    return blobs;
}

}  // namespace tessel

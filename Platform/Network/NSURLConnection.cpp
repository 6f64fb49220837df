/*
 * Runs URL loads on the shared network transfer thread and carries their events back. An
 * asynchronous connection gives the transfer a Sink that posts each event to the main queue. There
 * deliver drops the event once the connection is cancelled or has ended, and the Sink keeps the
 * connection alive until finish. A synchronous load uses a SynchronousSink that buffers the body
 * under a mutex, caps it at kSynchronousBodyLimit and wakes the blocked caller when the transfer
 * finishes.
 */
#include "Network/NSURLConnection.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchShutdown.h"
#include "Network/NSURLError.h"
#include "Network/NetworkTransferThread.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tessel {

// Posts each step of the transfer to the main queue, holding the connection until the end.
class NSURLConnection::Sink : public NetworkTransferSink {
public:
    explicit Sink(std::shared_ptr<NSURLConnection> connection) : connection_(std::move(connection)) {}

    bool receiveResponse(const std::shared_ptr<NSHTTPURLResponse>& response) override
    {
        post([response](NSURLConnectionDataDelegate& d,
                        NSURLConnection& c) { d.connectionDidReceiveResponse(c, response); },
             false);
        // True accepts the response; unlike the synchronous sink, this path refuses no length.
        return true;
    }
    bool receiveData(const std::uint8_t* bytes, std::size_t length) override
    {
        // The bytes are copied into a shared vector, so the step that runs later on the main queue
        // owns its own copy.
        auto chunk = std::make_shared<std::vector<std::uint8_t>>(bytes, bytes + length);
        post([chunk](NSURLConnectionDataDelegate& d, NSURLConnection& c) { d.connectionDidReceiveData(c, *chunk); },
             false);
        return true;
    }
    void finish(const std::shared_ptr<NSError>& error) override
    {
        if (error)
            post(
                [error](NSURLConnectionDataDelegate& d, NSURLConnection& c) { d.connectionDidFailWithError(c, error); },
                true);
        else
            post([](NSURLConnectionDataDelegate& d, NSURLConnection& c) { d.connectionDidFinishLoading(c); }, true);
        // After the final post, the queued steps are what still hold the connection.
        connection_.reset();
    }
    std::shared_ptr<NSError> refusal(const std::string& failingURL) override
    {
        return NSURLErrorMake(NSURLErrorUnknown, failingURL, "refused");
    }

private:
    template <class Step>
    void post(Step step, bool ends)
    {
        // Each queued step captures its own reference, so the connection stays alive until that
        // step has run.
        auto connection = connection_;
        DispatchMainQueue::shared()->async([connection, step = std::move(step), ends] {
            // ends marks the final step, after which deliver clears the delegate so no later step
            // reaches it.
            connection->deliver([&](NSURLConnectionDataDelegate& d) { step(d, *connection); }, ends);
        });
    }

    std::shared_ptr<NSURLConnection> connection_;
};

std::shared_ptr<NSURLConnection>
NSURLConnection::connectionWithRequest(std::shared_ptr<NSURLRequest> request,
                                       std::shared_ptr<NSURLConnectionDataDelegate> delegate, bool startImmediately)
{
    return NSObject::create<NSURLConnection>(&NSURLConnection::initWithRequest, std::move(request), std::move(delegate),
                                             startImmediately);
}

void NSURLConnection::initWithRequest(std::shared_ptr<NSURLRequest> request,
                                      std::shared_ptr<NSURLConnectionDataDelegate> delegate, bool startImmediately)
{
    request_ = std::move(request);
    delegate_ = std::move(delegate);
    if (startImmediately) start();
}

void NSURLConnection::start()
{
    // exchange lets only the first caller see false, so concurrent starts begin one transfer.
    if (cancelled_ || started_.exchange(true)) return;
    transfer_ = NetworkTransferThread::shared().start(request_, std::make_shared<Sink>(self<NSURLConnection>()));
    // A cancel on the main thread may have come between the two lines above.
    if (cancelled_) NetworkTransferThread::shared().cancel(transfer_);
}

void NSURLConnection::cancel()
{
    DispatchMainQueue::requireMainThread("NSURLConnection::cancel");
    // A second cancel returns at once.
    if (cancelled_.exchange(true)) return;
    // Before a start there is no transfer to stop; a start that races with this call checks
    // cancelled_ itself after it stores transfer_.
    if (started_) NetworkTransferThread::shared().cancel(transfer_);
    // Releasing the delegate here means steps already queued find none in deliver.
    delegate_.reset();
}

void NSURLConnection::deliver(const std::function<void(NSURLConnectionDataDelegate&)>& step, bool ends)
{
    if (cancelled_ || !delegate_) return;
    auto delegate = delegate_;  // the step may cancel, or drop the last other reference
    // On the final step the member is cleared first, so any later step finds no delegate, while
    // the local copy keeps this one alive for the call.
    if (ends) delegate_.reset();
    step(*delegate);
}

namespace {

// Gathers the body for a synchronous load, up to the limit, and wakes the waiting caller.
class SynchronousSink : public NetworkTransferSink {
public:
    bool receiveResponse(const std::shared_ptr<NSHTTPURLResponse>& response) override
    {
        std::lock_guard lock(mutex_);
        response_ = response;
        // A declared length above 16 MiB is refused at once; any smaller declared length passes
        // here and the body is checked chunk by chunk below.
        return response->expectedContentLength() <= static_cast<std::int64_t>(NSURLConnection::kSynchronousBodyLimit);
    }
    bool receiveData(const std::uint8_t* bytes, std::size_t length) override
    {
        std::lock_guard lock(mutex_);
        // The check comes before insertion, so the body never exceeds the limit: with 16 MiB minus
        // 10 bytes held, an 11-byte chunk is refused.
        if (body_.size() + length > NSURLConnection::kSynchronousBodyLimit) return false;
        body_.insert(body_.end(), bytes, bytes + length);
        return true;
    }
    void finish(const std::shared_ptr<NSError>& error) override
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        // done_ is set under the lock so wait's predicate sees it even if the notify comes before
        // the wait begins or the wakeup is spurious.
        done_ = true;
        finished_.notify_all();
    }
    std::shared_ptr<NSError> refusal(const std::string& failingURL) override
    {
        return NSURLErrorMake(NSURLErrorDataLengthExceedsMaximum, failingURL,
                              "The response is larger than a synchronous load takes.");
    }

    std::optional<Value::Data> wait(std::shared_ptr<NSURLResponse>* response, std::shared_ptr<NSError>* error)
    {
        std::unique_lock lock(mutex_);
        {
            // Once the background work stops the transfer is dropped: the caller goes no further.
            DispatchShutdown::SafePoint waiting;
            finished_.wait(lock, [&] { return done_; });
            lock.unlock();
        }
        // The lock is taken again to read the results the transfer thread wrote.
        lock.lock();
        if (response) *response = response_;
        NSError::assign(error, error_);
        // On error no body is returned, but the response, if there was one, has already been
        // handed back.
        if (error_) return std::nullopt;
        // The body is moved out, which leaves the sink's copy empty.
        return std::move(body_);
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::shared_ptr<NSHTTPURLResponse> response_;
    std::shared_ptr<NSError> error_;
    Value::Data body_;
};

}  // namespace

std::optional<Value::Data> NSURLConnection::sendSynchronousRequest(const std::shared_ptr<NSURLRequest>& request,
                                                                   std::shared_ptr<NSURLResponse>* response,
                                                                   std::shared_ptr<NSError>* error)
{
    // A call on the main thread aborts the process instead of returning an error.
    if (DispatchMainQueue::isMainThread()) {
        std::fprintf(stderr, "NSURLConnection::sendSynchronousRequest must not be called on the main thread\n");
        std::abort();
    }
    auto sink = std::make_shared<SynchronousSink>();
    // The transfer id is not kept, so this load cannot be cancelled from here.
    NetworkTransferThread::shared().start(request, sink);
    return sink->wait(response, error);
}

}  // namespace tessel

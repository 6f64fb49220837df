/*
 * Drives one NSURLConnection per operation. `start` creates the connection under the mutex, with
 * the operation as its delegate. The delegate callbacks gather the body into responseData_ against
 * a process-wide byte limit. Success or failure first finishes the operation and only then calls a
 * block. `finish` drops the connection and marks the operation finished; the isFinished checks at
 * the top of the callbacks then turn any later callback into a no-op, such as data or an error
 * arriving after a cancel. This is what lets at most one of the two blocks run.
 */
#include "TesselSDK/remote/service/QZURLRequestOperation.h"

#include "Network/NSURL.h"
#include "Network/NSURLError.h"

namespace tessel {

// One limit is shared by every operation. Because it is atomic, a setter on one thread does not
// race a callback reading it on another, and each check uses the value current at that moment.
std::atomic<std::size_t> QZURLRequestOperation::maximumBodyLength_{QZURLRequestOperation::kDefaultMaximumBodyLength};

std::shared_ptr<QZURLRequestOperation>
QZURLRequestOperation::operationWithRequest(std::shared_ptr<NSURLRequest> request)
{
    return NSObject::create<QZURLRequestOperation>(
        [&](QZURLRequestOperation& operation) { operation.request_ = std::move(request); });
}

std::size_t QZURLRequestOperation::maximumBodyLength()
{
    return maximumBodyLength_;
}

void QZURLRequestOperation::setMaximumBodyLength(std::size_t bytes)
{
    maximumBodyLength_ = bytes;
}

std::shared_ptr<NSURLConnection> QZURLRequestOperation::connection() const
{
    std::lock_guard lock(mutex_);
    return connection_;
}

void QZURLRequestOperation::start()
{
    std::shared_ptr<NSURLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        // One connection per operation, whenever a second start comes.
        if (started_ || isFinished()) return;
        started_ = true;
        if (!isCancelled()) {
            setExecuting(true);
            std::shared_ptr<NSURLConnectionDataDelegate> delegate = self<QZURLRequestOperation>();
            // The connection is created unstarted and started only after the lock is released,
            // because failTooLarge takes the same mutex again through connection().
            connection = NSURLConnection::connectionWithRequest(request_, delegate, false);
            connection_ = connection;
        }
    }
    // A cancelled operation never gets a connection: it is marked finished without ever executing,
    // and neither block runs.
    if (!connection) {
        setFinished(true);
        return;
    }
    connection->start();
}

void QZURLRequestOperation::finish()
{
    {
        std::lock_guard lock(mutex_);
        connection_.reset();
    }
    setExecuting(false);
    setFinished(true);
}

void QZURLRequestOperation::failTooLarge()
{
    if (std::shared_ptr<NSURLConnection> running = connection()) running->cancel();
    // The URL only labels the error; it is an empty string when the request or its URL is missing.
    const std::string url = request_ && request_->URL() ? request_->URL()->absoluteString() : std::string();
    fail(NSURLErrorMake(NSURLErrorDataLengthExceedsMaximum, url,
                        "The response body is larger than this request allows."));
}

void QZURLRequestOperation::connectionDidReceiveResponse(NSURLConnection&,
                                                         const std::shared_ptr<NSURLResponse>& response)
{
    // A new response starts the body afresh.
    responseData_.clear();
    response_ = response;
    // Only a positive Content-Length is checked here. A zero or negative length leaves the limit
    // to the per-chunk check. Example: with the default 16 MiB (16777216 bytes), an announced
    // 20000000 fails before any data arrives.
    if (response && response->expectedContentLength() > 0 &&
        static_cast<std::uint64_t>(response->expectedContentLength()) > maximumBodyLength())
        failTooLarge();
}

void QZURLRequestOperation::connectionDidReceiveData(NSURLConnection&, const std::vector<std::uint8_t>& data)
{
    if (isFinished()) return;
    // Example: with 16777000 bytes held and a 500-byte chunk arriving, the sum 16777500 exceeds
    // 16777216, so the operation fails and the chunk is not appended.
    if (responseData_.size() + data.size() > maximumBodyLength()) {
        failTooLarge();
        return;
    }
    responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void QZURLRequestOperation::connectionDidFinishLoading(NSURLConnection&)
{
    if (isFinished()) return;
    finish();
    // Moving the block out means it can run only once, and clearing the failure block releases
    // whatever that block captured.
    SuccessBlock block = std::move(successBlock_);
    failureBlock_ = nullptr;
    if (block) block(*this, Value::Data(responseData_));
}

void QZURLRequestOperation::connectionDidFailWithError(NSURLConnection&, const std::shared_ptr<NSError>& error)
{
    fail(error);
}

void QZURLRequestOperation::fail(const std::shared_ptr<NSError>& error)
{
    // This guard makes a failure after success, or a second failure such as the connection's error
    // following failTooLarge, do nothing.
    if (isFinished()) return;
    finish();
    FailureBlock block = std::move(failureBlock_);
    successBlock_ = nullptr;
    if (block) block(*this, error);
}

}  // namespace tessel

/*
 * Drives one URL load as a concurrent NSOperation. start opens the connection under the mutex; the
 * delegate callbacks check the HTTP status and size limit, stream chunks into a FilePartial, and
 * at the end pass its path to the validation block. validationFinished makes the destination's
 * folder and lets the partial replace the destination. finishWithError is the single exit: guarded
 * by the atomic ended_ flag, it lets only the first outcome through, releases the connection,
 * drops the partial file and then calls either the success or the failure block.
 */
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Files/FilePartial.h"
#include "Foundation/NSLog.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURL.h"
#include "Network/NSURLError.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"

namespace tessel {

namespace {

std::shared_ptr<NSError> posixError(int code, const std::string& path)
{
    return NSError::errorWithDomain(
        NSPOSIXErrorDomain, code,
        Value::dictionary({{NSLocalizedDescriptionKey, std::strerror(code)}, {NSFilePathErrorKey, path}}));
}

// The failure of the file system a writer of `path` met, as an error with its reason.
std::shared_ptr<NSError> fileError(int code, const std::string& path, const std::string& reason)
{
    return NSError::errorWithDomain(
        NSPOSIXErrorDomain, code, Value::dictionary({{NSLocalizedDescriptionKey, reason}, {NSFilePathErrorKey, path}}));
}

}  // namespace

// Shared by every operation and read at each response and each chunk, so a change also applies to
// downloads already running.
std::atomic<std::uint64_t> QZDownloadOperation::maximumContentLength_{
    QZDownloadOperation::kDefaultMaximumContentLength};

std::uint64_t QZDownloadOperation::maximumContentLength()
{
    return maximumContentLength_;
}

void QZDownloadOperation::setMaximumContentLength(std::uint64_t bytes)
{
    maximumContentLength_ = bytes;
}

std::shared_ptr<QZDownloadOperation> QZDownloadOperation::make(std::shared_ptr<NSURLRequest> request,
                                                               const std::string& destinationPath)
{
    return NSObject::create<QZDownloadOperation>(&QZDownloadOperation::initWithRequest, std::move(request),
                                                 destinationPath);
}

void QZDownloadOperation::initWithRequest(std::shared_ptr<NSURLRequest> request, const std::string& destinationPath)
{
    request_ = std::move(request);
    destinationPath_ = destinationPath;
}

// An operation dropped before it ended (never queued, or its load abandoned) leaves no file: the
// partial file goes with it.
QZDownloadOperation::~QZDownloadOperation() = default;

std::shared_ptr<NSURLConnection> QZDownloadOperation::connection() const
{
    std::lock_guard lock(mutex_);
    return connection_;
}

void QZDownloadOperation::start()
{
    std::shared_ptr<NSURLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        // A second start, or one after finishing, returns here; started_ is set even when
        // cancelled, so the cancelled branch below runs only once.
        if (started_ || isFinished()) return;
        started_ = true;
        if (!isCancelled()) {
            setExecuting(true);
            std::shared_ptr<NSURLConnectionDataDelegate> delegate = self<QZDownloadOperation>();
            connection = NSURLConnection::connectionWithRequest(request_, delegate, false);
            connection_ = connection;
        }
    }
    // No connection means the operation was cancelled before its start; ended_ is set directly
    // rather than through finishWithError, so no block runs and any later finishWithError returns
    // at once.
    if (!connection) {
        // Cancelled while queued: no block.
        ended_ = true;
        setFinished(true);
        return;
    }
    connection->start();
}

std::shared_ptr<NSError> QZDownloadOperation::createTemporaryFile()
{
    static const char* method = "-[QZDownloadOperation connection:didReceiveResponse:]";
    std::string reason;
    // Assigning a new partial drops any earlier one along with its file, so a second response
    // never appends to the first one's bytes.
    partial_ = FilePartial::inFolder(QZFileSystemUtils::temporaryDirectory(), &reason);
    if (!partial_) {
        // errno is read before NSLog runs, since the logging call could change it.
        const int failure = errno;
        NSLog("%s %@", method, "Error creating temporary file.");
        return fileError(failure, QZFileSystemUtils::temporaryDirectory(), reason);
    }
    temporaryDestinationPath_ = partial_->path();
    return nullptr;
}

void QZDownloadOperation::connectionDidReceiveResponse(NSURLConnection& connection,
                                                       const std::shared_ptr<NSURLResponse>& response)
{
    // Any callback arriving after the operation has ended is ignored.
    if (ended()) return;
    response_ = response;
    // Only HTTP responses are status-checked; any other response passes. For example, a 404 fails
    // with kQZDownloadStatusErrorDomain, code 404, described as "HTTP status 404".
    if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response); http && http->statusCode() != 200) {
        connection.cancel();
        finishWithError(NSError::errorWithDescription(kQZDownloadStatusErrorDomain, http->statusCode(),
                                                      NSStringWithFormat("HTTP status %i", http->statusCode())));
        return;
    }
    const std::int64_t expected = response ? response->expectedContentLength() : NSURLResponseUnknownLength;
    // Checked up front when the server announces a length: with the default limit of 1 GiB, an
    // announced 2 GiB fails here before any byte is written. An unknown or zero length is left to
    // the per-chunk check.
    if (expected > 0 && static_cast<std::uint64_t>(expected) > maximumContentLength()) {
        connection.cancel();
        finishWithError(NSURLErrorMake(NSURLErrorDataLengthExceedsMaximum,
                                       request_ && request_->URL() ? request_->URL()->absoluteString() : "",
                                       "The download is larger than the editor accepts."));
        return;
    }
    // A new response starts the body afresh in a new file: the bytes of an earlier one must not
    // stay in front.
    if (std::shared_ptr<NSError> error = createTemporaryFile()) {
        connection.cancel();
        finishWithError(error);
        return;
    }
    // Reset together with the new file, so progress and the size check count only this response's
    // body.
    receivedDataLength_ = 0;
}

void QZDownloadOperation::connectionDidReceiveData(NSURLConnection& connection, const std::vector<std::uint8_t>& data)
{
    if (ended() || !partial_) return;
    // Tests the total this chunk would reach: with a 1 GiB limit, 10 bytes short of it already
    // written plus a 20-byte chunk fails here, and none of the chunk is written.
    if (receivedDataLength_ + data.size() > maximumContentLength()) {
        connection.cancel();
        finishWithError(NSURLErrorMake(NSURLErrorDataLengthExceedsMaximum,
                                       request_ && request_->URL() ? request_->URL()->absoluteString() : "",
                                       "The download is larger than the editor accepts."));
        return;
    }
    if (progressBlock_) {
        const std::int64_t expected = response_ ? response_->expectedContentLength() : NSURLResponseUnknownLength;
        // Includes the chunk not yet written: 512 KiB received plus a 512 KiB chunk against an
        // announced 2 MiB gives 0.5.
        const float fraction = expected > 0
                                   ? static_cast<float>(static_cast<double>(receivedDataLength_ + data.size()) /
                                                        static_cast<double>(expected))
                                   : -1.0f;
        progressBlock_(*this, fraction);
        // If the progress block led to the operation ending, finish has already released partial_,
        // so writing now would use a null partial.
        if (ended()) return;
    }
    // A full disk must not leave a short file that passes for the download.
    if (!partial_->write(data.data(), data.size())) {
        const int failure = errno;
        connection.cancel();
        finishWithError(posixError(failure, temporaryDestinationPath_));
        return;
    }
    receivedDataLength_ += data.size();
}

void QZDownloadOperation::connectionDidFinishLoading(NSURLConnection&)
{
    if (ended()) return;
    if (!partial_) {
        // A load without a response has no file to validate.
        finishWithError(NSURLErrorMake(NSURLErrorBadServerResponse,
                                       request_ && request_->URL() ? request_->URL()->absoluteString() : "",
                                       "The server sent no response."));
        return;
    }
    // The bytes reach the disk when the file is placed, after it is judged.
    if (!validationBlock_) {
        validationFinished(true, {});
        return;
    }
    // once makes validationFinished run for the first completion only, even if the completion is
    // called again or from several threads; the capture keeps the operation alive until validation
    // answers.
    auto once = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<QZDownloadOperation> operation = self<QZDownloadOperation>();
    // Moved out before the call, so finishWithError's clearing of validationBlock_ cannot destroy
    // the function object while it is still running, for example when the completion is called
    // synchronously.
    ValidationBlock validate = std::move(validationBlock_);
    validate(temporaryDestinationPath_, [operation, once](bool valid, const std::string& reason) {
        if (!once->exchange(true)) operation->validationFinished(valid, reason);
    });
}

void QZDownloadOperation::validationFinished(bool valid, const std::string& reason)
{
    if (!valid) {
        finishWithError(reason.empty() ? NSError::errorWithDomain(kQZDownloadValidationErrorDomain, 1)
                                       : NSError::errorWithDescription(kQZDownloadValidationErrorDomain, 1, reason));
        return;
    }
    // The destination is replaced only now, whole (Files/FilePartial.h): a refused or broken
    // download never touches an installed file. Its folder (a pack's own) is made only for an
    // archive accepted.
    std::error_code ignored;
    // The folder's error is not checked here; replace below is the step whose failure gets
    // reported.
    std::filesystem::create_directories(std::filesystem::path(destinationPath_).parent_path(), ignored);
    std::string failure;
    if (!partial_->replace(destinationPath_, &failure)) {
        finishWithError(fileError(errno, destinationPath_, failure));
        return;
    }
    // A null error takes the success path through the same single exit.
    finishWithError(nullptr);
}

void QZDownloadOperation::connectionDidFailWithError(NSURLConnection&, const std::shared_ptr<NSError>& error)
{
    // Transport errors pass through unchanged; one arriving after another end is dropped by the
    // ended_ guard.
    finishWithError(error);
}

void QZDownloadOperation::finish()
{
    {
        // Released under the mutex because connection() may read it from another thread.
        std::lock_guard lock(mutex_);
        connection_.reset();
    }
    // A partial file not placed is removed with it.
    partial_.reset();
    temporaryDestinationPath_.clear();
    setExecuting(false);
    setFinished(true);
}

void QZDownloadOperation::finishWithError(const std::shared_ptr<NSError>& error)
{
    // The exchange lets only the first caller through: whichever of the status, size, write,
    // transport or validation outcomes comes first is the one reported.
    if (ended_.exchange(true)) return;
    finish();
    // The blocks are moved into locals and the rest cleared before any call, so each runs at most
    // once and the operation holds none of their captures once this returns.
    SuccessBlock success = std::move(successBlock_);
    FailureBlock failure = std::move(failureBlock_);
    progressBlock_ = nullptr;
    validationBlock_ = nullptr;
    if (error) {
        if (failure) failure(*this, error);
    } else if (success) {
        success(*this);
    }
}

}  // namespace tessel

/*
 * Runs one message download as a concurrent operation. start hands the request to the content
 * update request queue, and its success block moves to a global queue for readArchive. readArchive
 * then hands the parsed document and banner to the messages update context's queue for
 * storeMessage. Every path ends in finishWithError, which leaves error null on success. The
 * manager is held weakly, so a manager that goes away during a fetch ends it with a Core Data
 * error.
 */
#include "TesselSDK/remote/messages/QZMessageFetchOperation.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "CoreData/NSManagedObjectContext.h"
#include "Dispatch/Dispatch.h"
#include "Files/FilePartial.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Network/NSMutableURLRequest.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDK/remote/files/QZAtomicFile.h"
#include "TesselSDK/remote/store/QZContentPackFetchOperation.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceArchive.h"
#include "TesselSDK/remote/store/QZContentUpdateRequests.h"
#include "TesselSDK/remote/messages/QZMessage.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"

namespace tessel {

namespace {

constexpr double kMessageRequestTimeout = 20;
constexpr const char* kFetchMethod = "-[QZMessageFetchOperation start]";

// The reason goes only to the log; the returned error carries just the download failure domain and
// code 0.
std::shared_ptr<NSError> downloadFailure(const std::string& identifier, const std::string& reason)
{
    NSLog("%s %@", kFetchMethod, NSStringWithFormat("message %@: %@", identifier, reason));
    return NSError::errorWithDomain(kQZMessageDownloadFailureDomain, 0);
}

}  // namespace

std::shared_ptr<QZMessageFetchOperation> QZMessageFetchOperation::make(std::shared_ptr<NSURL> url,
                                                                       std::string identifier,
                                                                       std::shared_ptr<QZTesselContentManager> manager)
{
    return NSObject::create<QZMessageFetchOperation>([&](QZMessageFetchOperation& operation) {
        // A null URL leaves request_ null, which start turns into a download failure.
        if (url)
            operation.request_ = NSMutableURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData,
                                                                     kMessageRequestTimeout);
        operation.identifier_ = std::move(identifier);
        operation.manager_ = manager;
    });
}

void QZMessageFetchOperation::start()
{
    // A second start, or one after finishing, is ignored.
    if (isExecuting() || isFinished()) return;
    setExecuting(true);
    if (!request_) {
        finishWithError(downloadFailure(identifier_, "the archive address is no URL"));
        return;
    }
    auto request = QZURLRequestOperation::operationWithRequest(request_);
    // Both blocks hold a shared pointer, which keeps the operation alive until the request
    // answers.
    std::shared_ptr<QZMessageFetchOperation> operation = self<QZMessageFetchOperation>();
    request->setSuccessBlock([operation](QZURLRequestOperation&, const Value::Data& data) {
        // Writing and reading the archive happen off the request's callback thread.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [operation, data] { operation->readArchive(data); });
    });
    request->setFailureBlock([operation](QZURLRequestOperation&, const std::shared_ptr<NSError>& error) {
        // A failure that reports no error still ends with a download failure, so this path never
        // finishes with a null error.
        operation->finishWithError(error ? error : NSError::errorWithDomain(kQZMessageDownloadFailureDomain, 0));
    });
    QZContentUpdateRequestQueue()->addOperation(request);
}

void QZMessageFetchOperation::readArchive(const Value::Data& data)
{
    // A name of our own: the identifier comes from the network and never becomes a path. The
    // archive is read from the partial file and never placed: it goes when this scope ends.
    std::string reason;
    Value message, banner;
    bool valid = false;
    // On failure FilePartial fills reason, and the prefix is added below.
    if (std::unique_ptr<FilePartial> partial = FilePartial::inFolder(QZFileSystemUtils::temporaryDirectory(), &reason)) {
        if (!partial->write(data.data(), data.size())) {
            // errno is read right after the failed write, before any other call can change it.
            reason = std::strerror(errno);
        } else {
            auto archive = QZContentPackResourceArchive::make(partial->path());
            valid = archive->validate();
            if (valid) {
                message = archive->dataForResourceNamed("message.json");
                banner = archive->dataForResourceNamed("banner.jpg");
            } else {
                reason = "the archive is not valid";
            }
        }
    } else {
        reason = "no temporary file could be made: " + reason;
    }
    if (!valid) {
        finishWithError(downloadFailure(identifier_, reason));
        return;
    }

    std::shared_ptr<NSError> parseError;
    Value document;
    // When the archive holds no data for message.json, document stays empty and fails the
    // dictionary test below.
    if (const Value::Data* bytes = message.asData())
        document =
            Value::fromJSON(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &parseError);
    if (!document.isDictionary()) {
        NSLog("%s %@", kFetchMethod, NSStringWithFormat("message %@: message.json holds no JSON object", identifier_));
        // The parser's own error is preferred because it says where the JSON broke.
        finishWithError(parseError ? parseError : NSError::errorWithDomain(kQZMessageDeserializationFailureDomain, 0));
        return;
    }

    // This check spares a queue hop. storeMessage checks again, because the manager can go away
    // before its block runs.
    auto manager = manager_.lock();
    if (!manager) {
        finishWithError(NSError::errorWithDomain(kQZCoreDataErrorDomain, 0));
        return;
    }
    std::shared_ptr<QZMessageFetchOperation> operation = self<QZMessageFetchOperation>();
    // storeMessage runs on the context's own queue, and its result becomes the operation's error:
    // null when the record saved.
    manager->messagesUpdateManagedObjectContext()->performBlock(
        [operation, document, banner] { operation->finishWithError(operation->storeMessage(document, banner)); });
}

std::shared_ptr<NSError> QZMessageFetchOperation::storeMessage(const Value& document, const Value& banner)
{
    auto manager = manager_.lock();
    if (!manager) return NSError::errorWithDomain(kQZCoreDataErrorDomain, 0);
    NSManagedObjectContext& context = *manager->messagesUpdateManagedObjectContext();
    // When the class is not registered, or makes a record of another type, the fetch ends with a
    // Core Data error.
    auto messageClass = QZManagedObjectClass::classNamed("QZMessage");
    auto message = std::dynamic_pointer_cast<QZMessage>(
        messageClass ? messageClass->createInManagedObjectContext(context) : nullptr);
    if (!message) return NSError::errorWithDomain(kQZCoreDataErrorDomain, 0);
    message->updateWithDictionary(document);
    // The manifest's identifier wins: the next manifest finds the record by it.
    if (document["identifier"] != Value(identifier_))
        NSLog("%s %@", "-[QZMessageFetchOperation start]",
              NSStringWithFormat("message.json names %@ for the entry %@: the entry's identifier is kept",
                                 document["identifier"], identifier_));
    // This is set after updateWithDictionary so that it overrides whatever identifier the document
    // carried.
    message->setValueForKey(identifier_, "identifier");

    // The path is empty when the identifier is no safe path name, and then no banner file is
    // written.
    std::string bannerPath = message->bannerImagePath();
    if (!bannerPath.empty()) {
        std::string reason;
        const Value::Data* bytes = banner.asData();
        // A missing or unwritten banner is only logged. The record still saves without one, and
        // bannerPath is cleared so the cleanup below never removes a file that was not written.
        if (!bytes || !QZWriteFileAtomically(bannerPath, *bytes, &reason)) {
            NSLog("%s %@", kFetchMethod, "image save failure");
            bannerPath.clear();
        }
    }

    if (context.hasChanges()) {
        std::shared_ptr<NSError> saveError;
        if (!context.save(&saveError)) {
            NSLog("%s %@", kFetchMethod, NSStringWithFormat("save failed with error %@", saveError));
            // A failed save keeps its changes: left in this shared context they would fail every
            // later save of it.
            context.reset();
            // This removes the banner written for the record that the reset just discarded.
            if (!bannerPath.empty()) NSFileManager::defaultManager()->removeItemAtPath(bannerPath);
            return saveError ? saveError : NSError::errorWithDomain(kQZCoreDataErrorDomain, 0);
        }
    }
    return nullptr;
}

void QZMessageFetchOperation::finishWithError(std::shared_ptr<NSError> error)
{
    // The error is set first, so it is already in place when finished turns true.
    setError(std::move(error));
    setExecuting(false);
    setFinished(true);
}

}  // namespace tessel

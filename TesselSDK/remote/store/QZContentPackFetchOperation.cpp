/*
 * Runs one pack of a content update from request to stored record. start sends the request on the
 * update request queue. A successful body goes to createContentPackWithData, which runs
 * storePackDocument on the manager's update context and then returns to the main queue to start
 * the thumbnail download and finish. Each block holds the operation strongly, so it stays alive
 * until finish or finishWithError runs. The manager is held weakly: once it is gone, a step ends
 * with a Core Data code 0 error.
 */
#include "TesselSDK/remote/store/QZContentPackFetchOperation.h"

#include <string_view>

#include "CoreData/NSManagedObjectContext.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSLog.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackClass.h"
#include "TesselSDK/remote/store/QZContentUpdateDocuments.h"
#include "TesselSDK/remote/store/QZContentUpdateRequests.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/translations/QZTranslationManager.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"

namespace tessel {

namespace {

// Logs the refusal under the pack's identifier and returns the code 1 corruption error, whose
// description carries the reason.
std::shared_ptr<NSError> corruption(const std::string& identifier, const std::string& reason)
{
    NSLog("%s %@", "-[QZContentPackFetchOperation validateAssetDictionary:]",
          NSStringWithFormat("Refused the document of pack \"%@\": %@", identifier, reason));
    return NSError::errorWithDescription(kQZContentUpdateAssetCorruptionDomain, 1,
                                         "the pack document is refused: " + reason);
}

// What a failed save left in the context goes, so the next pack's save does not fail with it.
void dropUnsavedChanges(NSManagedObjectContext& context)
{
    // Inserted objects are deleted and updated ones are refreshed without merging, which returns
    // them to their saved values, so no pending change of this pack is left in the context.
    for (const auto& object : context.insertedObjects()) context.deleteObject(object);
    for (const auto& object : context.updatedObjects()) context.refreshObject(object, false);
}

}  // namespace

std::shared_ptr<QZContentPackFetchOperation>
QZContentPackFetchOperation::make(std::shared_ptr<NSURLRequest> request, int index,
                                  std::shared_ptr<QZContentPack> existingPack, std::string identifier,
                                  std::shared_ptr<QZTesselContentManager> manager)
{
    return NSObject::create<QZContentPackFetchOperation>([&](QZContentPackFetchOperation& operation) {
        operation.request_ = std::move(request);
        operation.index_ = index;
        operation.existingPack_ = std::move(existingPack);
        operation.identifier_ = std::move(identifier);
        operation.manager_ = manager;
    });
}

std::shared_ptr<QZContentPackFetchOperation> QZContentPackFetchOperation::refusedEntry(std::string reason)
{
    // A refused entry has no request, manager or identifier; the update's error report prints the
    // empty identifier as "refused entry".
    return NSObject::create<QZContentPackFetchOperation>(
        [&](QZContentPackFetchOperation& operation) { operation.refusal_ = std::move(reason); });
}

void QZContentPackFetchOperation::start()
{
    if (isExecuting() || isFinished()) return;
    setExecuting(true);
    // Fails at once with code 1 and sends nothing; the error holds only its domain and code, and
    // the reason stays in refusal_.
    if (!refusal_.empty()) {
        setError(NSError::errorWithDomain(kQZContentUpdateAssetCorruptionDomain, 1));
        finish();
        return;
    }
    auto request = QZURLRequestOperation::operationWithRequest(request_);
    // The blocks hold this operation strongly, so it lives until the request calls back.
    std::shared_ptr<QZContentPackFetchOperation> operation = self<QZContentPackFetchOperation>();
    request->setSuccessBlock([operation](QZURLRequestOperation& finished, const Value::Data& data) {
        // A delivered body can still come with an unsuccessful status; QZUnsuccessfulStatusError
        // turns it into the error, and only otherwise is the body stored.
        if (std::shared_ptr<NSError> refused = QZUnsuccessfulStatusError(finished))
            operation->finishWithError(refused);
        else
            operation->createContentPackWithData(data);
    });
    request->setFailureBlock([operation](QZURLRequestOperation&, const std::shared_ptr<NSError>& error) {
        operation->finishWithError(error);
    });
    QZContentUpdateRequestQueue()->addOperation(request);
}

void QZContentPackFetchOperation::createContentPackWithData(const Value::Data& data)
{
    auto manager = manager_.lock();
    if (!manager) {
        finishWithError(NSError::errorWithDomain(kQZCoreDataErrorDomain, 0));
        return;
    }
    // The request delivers on the main queue; the operation finishes there too.
    dispatch_queue_t noted = dispatch_get_main_queue();
    auto context = manager->contentPackUpdateManagedObjectContext();
    std::shared_ptr<QZContentPackFetchOperation> operation = self<QZContentPackFetchOperation>();
    // Parsing and storing run on the update context's own queue with a copy of the body; the
    // resulting error, null on success, goes back to the main queue, where the operation finishes.
    context->performBlock([operation, data, noted] {
        std::shared_ptr<NSError> error = operation->storePackDocument(data);
        dispatch_async(noted, [operation, error] {
            if (error) {
                operation->finishWithError(error);
                return;
            }
            // Reached only after a store that returned no error; the download is asked for before
            // finish marks the operation done.
            operation->downloadThumbnailsIfNeeded();
            operation->finish();
        });
    });
}

std::shared_ptr<NSError> QZContentPackFetchOperation::storePackDocument(const Value::Data& data)
{
    auto manager = manager_.lock();
    if (!manager) return NSError::errorWithDomain(kQZCoreDataErrorDomain, 0);
    NSManagedObjectContext& context = *manager->contentPackUpdateManagedObjectContext();

    std::shared_ptr<NSError> parseError;
    // The body's bytes are viewed as JSON text without copying. A nil document returns the parse
    // error, or a code 0 error when the parser gave none.
    Value document =
        Value::fromJSON(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &parseError);
    if (document.isNil()) return parseError ? parseError : NSError::errorWithDomain(kQZCoreDataErrorDomain, 0);

    std::string reason;
    // The check also holds the document to identifier_; on failure it fills reason, which goes
    // into both the log and the returned error.
    if (!QZPackDocumentIsValid(document, identifier_, &reason)) return corruption(identifier_, reason);
    const std::string packType = document["packType"].stringValue();
    // A stored pack keeps its kind: another type would leave its record of the old class.
    if (existingPack_ && existingPack_->packType() != packType)
        return corruption(identifier_, NSStringWithFormat("its type changed from \"%@\" to \"%@\"",
                                                          existingPack_->packType(), packType));

    // Before the record is made: a document of a type no pack class takes still hands them over.
    for (const Value& translation : QZTakePackTranslations(document))
        QZTranslationManager::sharedManager()->updateWithDictionary(translation);
    // Only effect documents are reshaped before the merge; the other types are merged as fetched.
    if (packType == "effect") document = QZFormattedEffectPack(std::move(document));

    std::shared_ptr<QZContentPack> pack = existingPack_;
    if (!pack) {
        // For a new pack the subclass comes from the base class's table (for "sticker",
        // QZStickerContentPack), and the record is created in the update context.
        auto basePackClass =
            std::dynamic_pointer_cast<const QZContentPackClass>(QZManagedObjectClass::classNamed("QZContentPack"));
        auto targetClass = basePackClass ? basePackClass->targetClassForPackType(packType) : nullptr;
        auto recordClass = std::dynamic_pointer_cast<const QZContentPackClass>(
            targetClass ? QZManagedObjectClass::classObjectOf(*targetClass) : nullptr);
        if (!recordClass) {
            NSLog("%s %@", "-[QZContentPackFetchOperation createContentPackWithData:]",
                  "expected sub class of QZContentPack");
        } else {
            pack = std::dynamic_pointer_cast<QZContentPack>(recordClass->createInManagedObjectContext(context));
        }
        if (!pack) {
            NSLog("%s %@", "-[QZContentPackFetchOperation createContentPackWithData:]",
                  "expected non nil content pack");
            NSLog("%s %@", "-[QZContentPackFetchOperation createContentPackWithData:]", "Expected non-nil value.");
            // No pack class takes this type, so nothing is stored and null is returned: the
            // operation then finishes with no error.
            return nullptr;
        }
    }
    // An existing record is updated in place and keeps its class, which the type check above keeps
    // in line with the document.
    pack->updateWithDictionary(document);
    // The manifest's position wins over the document's, and a listed pack is never deleted.
    pack->setValueForKey(index_, "index");
    pack->setValueForKey(false, "shouldDelete");

    if (context.hasChanges()) {
        std::shared_ptr<NSError> saveError;
        if (!context.save(&saveError)) {
            NSLog("%s %@", "-[QZContentPackFetchOperation createContentPackWithData:]",
                  NSStringWithFormat("content pack save failed with error: %@",
                                     saveError ? saveError->localizedDescription() : std::string()));
            dropUnsavedChanges(context);
            return NSError::errorWithDescription(
                kQZCoreDataErrorDomain, 0,
                "the pack cannot be stored: " +
                    (saveError ? saveError->localizedDescription() : std::string("the save failed")));
        }
    }
    return nullptr;
}

void QZContentPackFetchOperation::downloadThumbnailsIfNeeded()
{
    // Providers and their registry belong to the main thread: the pack is looked up in the
    // main-queue context, which the save has reached (its merge was queued before this block).
    auto manager = manager_.lock();
    if (!manager) return;
    auto pack = manager->packWithIdentifier(identifier_);
    // A pack missing from the main-queue context, or one whose thumbnails are already usable,
    // starts no download.
    if (pack && !pack->assetsAvailableForLowResUse()) pack->thumbnailResourceProvider()->downloadResources();
}

void QZContentPackFetchOperation::finish()
{
    // Clearing executing and setting finished together end a concurrent operation for its queue.
    setExecuting(false);
    setFinished(true);
}

void QZContentPackFetchOperation::finishWithError(std::shared_ptr<NSError> error)
{
    // The error is set before finish, so whatever runs once the operation has finished can read
    // it.
    setError(std::move(error));
    finish();
}

}  // namespace tessel

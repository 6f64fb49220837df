/*
 * Builds and runs the operation that closes a message update. make copies the fetch list and makes
 * each fetch a dependency. main, running after all of them, saves the update context, commits the
 * version or reports the failure, then hands the operation to its block once.
 */
#include "TesselSDK/remote/messages/QZMessageUpdateCompletionOperation.h"

#include "CoreData/NSManagedObjectContext.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/store/QZContentPackFetchOperation.h"
#include "TesselSDK/remote/messages/QZMessageFetchOperation.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

namespace tessel {

std::shared_ptr<QZMessageUpdateCompletionOperation> QZMessageUpdateCompletionOperation::make(
    long long pendingVersion, const std::vector<std::shared_ptr<QZMessageFetchOperation>>& fetchOperations,
    std::shared_ptr<QZTesselContentManager> manager, CompletionBlock completionBlock)
{
    return NSObject::create<QZMessageUpdateCompletionOperation>([&](QZMessageUpdateCompletionOperation& op) {
        op.pendingVersion_ = pendingVersion;
        op.fetches_ = fetchOperations;
        op.manager_ = manager;
        op.completionBlock_ = std::move(completionBlock);
        // As dependencies, the fetches hold main back until each has finished, whether it
        // succeeded or failed.
        for (const auto& fetch : fetchOperations) op.addDependency(fetch);
    });
}

void QZMessageUpdateCompletionOperation::main()
{
    bool saved = true;
    if (auto manager = manager_.lock()) {
        auto context = manager->messagesUpdateManagedObjectContext();
        // Waits on the context's own queue so that `saved` is final before it is read below. With
        // no manager, nothing is saved and the save counts as done.
        context->performBlockAndWait([&] {
            std::shared_ptr<NSError> error;
            if (context->hasChanges() && !context->save(&error)) {
                NSLog("%s %@", "-[QZMessageUpdateCompletionOperation main]",
                      NSStringWithFormat("content pack save failed with error: %@",
                                         error ? error->description() : std::string()));
                // The reset drops the unsaved changes, so the context does not carry them forward.
                context->reset();
                saved = false;
            }
        });
    }
    if (!saved) {
        // A failed save skips both the commit and the analytics events; the update's block then
        // reports the update as Failed.
        setError(NSError::errorWithDomain(kQZCoreDataErrorDomain, 0));
    } else {
        bool fetchFailed = false;
        // Once one fetch has failed, the later ones are not asked.
        for (const auto& fetch : fetches_) fetchFailed = fetchFailed || fetch->error();
        if (fetchFailed) {
            QZAnalytics::reportEvent("Message Update: Failed", Value());
        } else if (pendingVersion_ != 0) {
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setObject(Value(static_cast<std::int64_t>(pendingVersion_)),
                                kQZContentManagerCurrentMessagingManifestVersion);
            QZAnalytics::reportEvent("Message Update: Succeeded", Value());
            defaults->synchronize();
        }
    }
    // Moved out and cleared before the call, so the block runs at most once and its captures (the
    // update and the fetch list) are released when it returns.
    CompletionBlock block = std::move(completionBlock_);
    completionBlock_ = nullptr;
    if (block) block(*this);
}

}  // namespace tessel

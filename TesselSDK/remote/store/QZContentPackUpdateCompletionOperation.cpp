/*
 * Commits a content update's pending manifest version once the update's pack fetches have run.
 * make turns every fetch into a dependency, so main runs only after all of them have finished.
 * main checks each fetch for an error. Only when none has one does it store the pending version in
 * the standard user defaults under kQZContentManagerCurrentContentManifestVersion; after that it
 * reports the outcome and calls the block.
 */
#include "TesselSDK/remote/store/QZContentPackUpdateCompletionOperation.h"

#include "Foundation/NSUserDefaults.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/store/QZContentPackFetchOperation.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

namespace tessel {

std::shared_ptr<QZContentPackUpdateCompletionOperation> QZContentPackUpdateCompletionOperation::make(
    std::string pendingContentPackManifestVersion,
    const std::vector<std::shared_ptr<QZContentPackFetchOperation>>& fetchOperations, CompletionBlock completionBlock)
{
    return NSObject::create<QZContentPackUpdateCompletionOperation>([&](QZContentPackUpdateCompletionOperation& op) {
        op.pendingVersion_ = std::move(pendingContentPackManifestVersion);
        op.completionBlock_ = std::move(completionBlock);
        for (const auto& fetch : fetchOperations) op.addDependency(fetch);
    });
}

void QZContentPackUpdateCompletionOperation::main()
{
    // A dependency that is not a fetch operation is ignored. A single fetch with an error is
    // enough to keep the version from being committed.
    bool failed = false;
    for (const auto& dependency : dependencies())
        if (auto fetch = std::dynamic_pointer_cast<QZContentPackFetchOperation>(dependency); fetch && fetch->error())
            failed = true;
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (failed) {
        QZAnalytics::reportEvent("CDS Update: Failed", Value());
    } else if (!pendingVersion_.empty()) {
        defaults->setObject(pendingVersion_, kQZContentManagerCurrentContentManifestVersion);
        QZAnalytics::reportEvent("CDS Update: Succeeded", Value());
    }
    // Runs on every path, including when nothing was set.
    defaults->synchronize();
    // The block is moved out and the member cleared, so a second run of main calls nothing.
    CompletionBlock block = std::move(completionBlock_);
    completionBlock_ = nullptr;
    if (block) block();
}

}  // namespace tessel

/*
 * Keeps a map from a registry key (the identifier plus "-thumbnail" or "-highRes") to a weak
 * reference and the address of each pack resource provider. A lookup returns the live provider
 * while some pack still holds it, and creates and registers a new one otherwise. Entries leave the
 * map in two ways: a provider's own call to uncacheResourceProvider on the main thread, or
 * uncacheReleasedProvider, which moves to the main queue and erases only expired entries. Provider
 * changes come back through resourceProviderDidUpdateKeyPath and are always forwarded
 * asynchronously on the main queue. Downloads share one queue that runs at most
 * kMaximumConcurrentDownloads operations at a time.
 */
#include "TesselSDK/remote/store/QZAssetManager.h"
#include "Dispatch/DispatchShutdown.h"

#include <algorithm>

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSNotificationCenter.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

namespace tessel {

std::shared_ptr<QZAssetManager> QZAssetManager::sharedManager()
{
    // Never destroyed: the content and message updates reach it from their workers and from blocks
    // on the main queue, which the editor's wait at exit still turns after the destructors of
    // statics made since its registration have run; an update the editor outlived makes it then.
    static const auto* shared = DispatchShutdown::freedAtUnload(
        new std::shared_ptr<QZAssetManager>(NSObject::create<QZAssetManager>(&QZAssetManager::init)));
    return *shared;
}

// Passed to NSObject::create by sharedManager, so the queue and its width are set before any
// caller receives the manager.
void QZAssetManager::init()
{
    downloadQueue_ = NSOperationQueue::queue();
    downloadQueue_->setMaxConcurrentOperationCount(kMaximumConcurrentDownloads);
}

std::string QZAssetManager::registryKey(const std::string& identifier, QZContentPackResourceProviderType type)
{
    // Example: identifier "abc" with the thumbnail type gives "abc-thumbnail"; any other type
    // gives "abc-highRes".
    return identifier + "-" + (type == QZContentPackResourceProviderTypeThumbnail ? "thumbnail" : "highRes");
}

std::shared_ptr<QZContentPackResourceProvider>
QZAssetManager::resourceProviderForContentPack(QZContentPack& pack, QZContentPackResourceProviderType type)
{
    DispatchMainQueue::requireMainThread("-[QZAssetManager resourceProviderForContentPack:withType:]");
    const std::string identifier = pack.identifier();
    const std::string key = registryKey(identifier, type);
    // An entry whose provider has expired is not erased here; the assignment below overwrites it.
    if (auto found = resourceProviders_.find(key); found != resourceProviders_.end())
        if (auto provider = found->second.provider.lock()) return provider;
    const std::string url =
        type == QZContentPackResourceProviderTypeThumbnail ? pack.thumbnailURL() : pack.highResURL();
    auto provider = QZContentPackResourceProvider::make(type, identifier, url, self<QZAssetManager>());
    // The address is stored because a provider that is being destroyed can no longer be locked.
    // The address still lets uncacheResourceProvider tell whether the entry names that provider.
    resourceProviders_[key] = Entry{provider, provider.get()};
    return provider;
}

void QZAssetManager::uncacheResourceProvider(const QZContentPackResourceProvider& provider)
{
    DispatchMainQueue::requireMainThread("-[QZAssetManager uncacheResourceProvider:]");
    auto found =
        resourceProviders_.find(registryKey(provider.contentPackIdentifier(), provider.resourceProviderType()));
    // A provider dying after a newer one took its key leaves the newer entry alone.
    if (found != resourceProviders_.end() && (found->second.address == &provider || found->second.provider.expired()))
        resourceProviders_.erase(found);
}

void QZAssetManager::uncacheReleasedProvider(const std::string& key)
{
    auto erase = [manager = self<QZAssetManager>(), key] {
        auto found = manager->resourceProviders_.find(key);
        if (found != manager->resourceProviders_.end() && found->second.provider.expired())
            manager->resourceProviders_.erase(found);
    };
    // Off the main thread, the lambda keeps the manager alive until the main queue runs it. It
    // re-checks expiry at that point, because a new provider may have taken the key in the
    // meantime.
    if (DispatchMainQueue::isMainThread())
        erase();
    else
        dispatch_async(dispatch_get_main_queue(), erase);
}

void QZAssetManager::startDownload(const std::shared_ptr<NSOperation>& operation)
{
    downloadQueue_->addOperation(operation);
}

void QZAssetManager::resourceProviderDidUpdateKeyPath(const std::shared_ptr<QZContentPackResourceProvider>& provider,
                                                      const std::string& keyPath)
{
    // For high-resolution providers, every key path change is posted. For thumbnails, only the
    // change of "state" to downloaded matters, and every other change is ignored.
    if (provider->resourceProviderType() != QZContentPackResourceProviderTypeThumbnail) {
        dispatch_async(dispatch_get_main_queue(), [provider, keyPath] {
            NSNotificationCenter::defaultCenter()->postNotificationName(
                QZTesselContentManagerResourcesUpdatedNotification, provider,
                Value::dictionary({{"keyPath", Value(keyPath)}}));
        });
        return;
    }
    if (keyPath != "state" || provider->state() != QZContentPackResourceProviderStateDownloaded) return;
    // Only the identifier is captured. The pack object is looked up again from the content manager
    // by identifier when the block runs.
    dispatch_async(dispatch_get_main_queue(), [identifier = provider->contentPackIdentifier()] {
        std::shared_ptr<QZTesselContentManager> contentManager = QZTesselContentManager::sharedManager();
        contentManager->notifyForPackAvailabilityIfNecessary(contentManager->packWithIdentifier(identifier));
    });
}

void QZAssetManager::downloadThumbnailAssets()
{
    // From another thread it re-enters itself on the main thread and blocks until that call
    // returns, so the content manager and the registry are read only on the main thread.
    if (!DispatchMainQueue::isMainThread()) {
        std::shared_ptr<QZAssetManager> manager = self<QZAssetManager>();
        dispatch_sync(dispatch_get_main_queue(), [manager] { manager->downloadThumbnailAssets(); });
        return;
    }
    for (const std::shared_ptr<QZContentPack>& pack : QZTesselContentManager::sharedManager()->contentPacks())
        if (!pack->assetsAvailableForLowResUse()) pack->thumbnailResourceProvider()->downloadResources();
}

bool QZAssetManager::isDownloading() const
{
    return isDownloading(QZContentPackResourceProviderTypeHighResolution) ||
           isDownloading(QZContentPackResourceProviderTypeThumbnail);
}

bool QZAssetManager::isDownloading(QZContentPackResourceProviderType type) const
{
    return std::any_of(resourceProviders_.begin(), resourceProviders_.end(), [type](const auto& entry) {
        // An expired entry counts as not downloading.
        auto provider = entry.second.provider.lock();
        return provider && provider->resourceProviderType() == type && provider->isDownloading();
    });
}

}  // namespace tessel

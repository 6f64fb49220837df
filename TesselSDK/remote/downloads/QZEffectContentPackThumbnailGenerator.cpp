/*
 * Renders and caches thumbnail images for effect content pack items on a shared GL instance.
 * Creation reserves a cached thumbnail texture of the given size, and destruction releases it. A
 * request, made on the main thread, is answered from an NSCache keyed by item identifier when
 * possible. Otherwise it builds an original or JSON-effect module and queues a render on the GL
 * thread. The rendered output is cached and passed to the completion only if the generator still
 * exists and an image came back.
 */
#include "TesselSDK/remote/downloads/QZEffectContentPackThumbnailGenerator.h"

#include "Dispatch/DispatchMainQueue.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDKImaging/Modules/QZJSONEffectModule.h"
#include "TesselSDKImaging/Modules/QZOriginalModule.h"
#include "TesselSDKImaging/QZBitmapImageServer.h"
#include "TesselSDKImaging/QZOpenGLInstance.h"
#include "UIKit/UIImage.h"

namespace tessel {

std::shared_ptr<QZEffectContentPackThumbnailGenerator>
QZEffectContentPackThumbnailGenerator::make(std::shared_ptr<QZOpenGLInstance> glInstance, CGSize thumbnailSize)
{
    return NSObject::create<QZEffectContentPackThumbnailGenerator>(
        &QZEffectContentPackThumbnailGenerator::initWithGLInstance, std::move(glInstance), thumbnailSize);
}

bool QZEffectContentPackThumbnailGenerator::initWithGLInstance(std::shared_ptr<QZOpenGLInstance> glInstance,
                                                              CGSize thumbnailSize)
{
    // Returns false for a null GL instance, before anything is set up.
    if (!glInstance) return false;
    glInstance_ = std::move(glInstance);
    thumbnailSize_ = thumbnailSize;
    thumbnailCache_ = NSCache::make();
    thumbnailCache_->setName("EffectSelectionImageCache");
    imageServer_ = QZBitmapImageServer::makeWithGLInstance(glInstance_);
    glInstance_->createCachedThumbnailImageTexture(thumbnailSize_);
    return true;
}

QZEffectContentPackThumbnailGenerator::~QZEffectContentPackThumbnailGenerator()
{
    // Queued behind every render still waiting, so none of them loses its texture.
    if (glInstance_) glInstance_->destroyCachedThumbnailImageTextureForSize(thumbnailSize_);
}

void QZEffectContentPackThumbnailGenerator::thumbnailForEffectContentPackItem(QZEffectContentPackItem& item,
                                                                             ThumbnailCompletion completion)
{
    DispatchMainQueue::requireMainThread(
        "-[QZEffectContentPackThumbnailGenerator thumbnailForEffectContentPackItem:withCompletion:]");
    const std::string identifier = item.identifier();
    // A cache hit calls the completion at once, on the calling main thread, with no render.
    if (auto cached = thumbnailCache_->objectForKey(identifier).object<UIImage>()) {
        if (completion) completion(cached);
        return;
    }

    std::shared_ptr<QZModule> module;
    // The identifier "original" gets a QZOriginalModule; any other identifier gets a JSON effect
    // module built from the item's effect JSON.
    if (identifier == "original") {
        module = QZOriginalModule::make();
    } else {
        auto effect = QZJSONEffectModule::make();
        effect->setJsonString(item.effectJSON());
        module = effect;
    }
    // Seed 0 for every item, so each render of a given item is seeded alike.
    module->setParameterSeed(0);
    module->setBordersEnabled(true);

    std::weak_ptr<QZEffectContentPackThumbnailGenerator> weakSelf = self<QZEffectContentPackThumbnailGenerator>();
    // Holds the generator weakly: if the generator is destroyed before the render ends, nothing is
    // cached and the completion is never called. A null image is likewise neither cached nor
    // delivered.
    auto delivered = [weakSelf, identifier, completion = std::move(completion)](std::shared_ptr<UIImage> image) {
        auto generator = weakSelf.lock();
        if (!generator || !image) return;
        generator->thumbnailCache_->setObject(image, identifier);
        if (completion) completion(image);
    };
    // The block holds what the render needs, never the generator.
    glInstance_->enqueueBlockOnGLThread([glInstance = glInstance_, server = imageServer_, module, size = thumbnailSize_,
                                         delivered = std::move(delivered)] {
        // The thumbnail-size render objects are made active only for this render and reset to
        // CGSizeZero once the output has been taken.
        glInstance->setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(size);
        server->runModuleFromImageServerThread(module);
        glInstance->getOutputImageFromLastRenderFromGLQueue(delivered);
        glInstance->setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(CGSizeZero);
    });
}

}  // namespace tessel

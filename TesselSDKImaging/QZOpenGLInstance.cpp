/*
 * Lets one client share a GL manager's single record: each public call either queues a block on
 * the instance's own sub-queue or, in its FromGLQueue form, does the work at once from a block
 * already running there. Every queued block passes through Core::runWithState. That step loads the
 * instance's saved state into the manager's record, runs the work, saves the record back and
 * publishes the image and cached-source sizes under a mutex for callers on other threads. Core
 * owns the instance's extra textures: the cached source copy, the snapshot of the current image's
 * set, and the thumbnail sets keyed by size. Blocks hold Core by shared pointer, so work queued
 * before release still finds it. The destructor resumes the sub-queue, queues the texture cleanup,
 * destroys the queue and releases the manager, in that order.
 */
#include "TesselSDKImaging/QZOpenGLInstance.h"

#include "TesselSDKImaging/QZBitmap.h"
#include "TesselSDKImaging/QZOpenGLManager.h"
#include "TesselSDKImaging/QZOpenGLView.h"
#include "TesselSDKImaging/QZPixelSize.h"

#include "Dispatch/Dispatch.h"
#include "Foundation/NSLog.h"
#include "GLES/EAGLContext.h"
#include "QopLite/QopAlloc.h"
#include "QopLite/QopBitmap.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLMask.h"
#include "UIKit/UIImage.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace tessel {

namespace {

// Prefix for the log lines written by the main-queue part of Core::setRenderbufferFromOpenGLView.
constexpr const char* kBindRenderbufferBlockName =
    "-[QZOpenGLInstance setRenderbufferFromOpenGLViewFromGLQueue:]_block_invoke";

// Blocks the calling thread until the block has run on the main queue, so the caller must not
// already be on the main queue.
void runOnMainQueueAndWait(const dispatch_block_t& block)
{
    // A nil block is skipped, which lets callers pass completions they were given without checking
    // them.
    if (block) dispatch_sync(dispatch_get_main_queue(), block);
}

// Both sides must be exactly zero: {0, 5} is not the zero size and is treated as a thumbnail size.
bool isZeroSize(CGSize size)
{
    return size.width == 0 && size.height == 0;
}

// Keys use the CGFloat values as given, so {100.5, 100} and {100, 100} are different entries.
std::pair<CGFloat, CGFloat> thumbnailKey(CGSize size)
{
    return {size.width, size.height};
}

}  // namespace

// Everything the GL blocks of one instance touch. Blocks hold it, not the instance, so that blocks
// queued before the instance's release still run after it. All but the published copies are
// touched only on the GL queue, by one block at a time.
struct QZOpenGLInstance::Core {
    // The manager is shared with every other instance; this core only holds a reference to it.
    explicit Core(std::shared_ptr<QZOpenGLManager> glManager) : manager(std::move(glManager)) {}

    const std::shared_ptr<QZOpenGLManager> manager;
    // Holds this instance's share of the record between blocks; it is loaded into the record
    // before each block and read back after it.
    const std::shared_ptr<QZOpenGLState> state = QZOpenGLState::make();
    // Set only for Headless instances, during init; the rendering-objects calls do nothing while
    // it is null.
    std::shared_ptr<QZOpenGLInstanceRenderingObjectsManager> renderingObjectsManager;
    // The current image's textures and size, snapshotted by cacheOriginalRenderingObjects;
    // setThumbnailActive also keeps the read and write textures here while a thumbnail is active.
    RenderingObjects originalRenderingObjects;
    // The copy made by cacheCurrentSourceImage. Only its textureID is set (the processing textures
    // are 0), and this core alone deletes it.
    RenderingObjects storedSourceRenderingObjects;
    ThumbnailDictionary thumbnails;

    // Guards only the two published sizes below, so a reader waits at most for two CGSize copies.
    mutable std::mutex publishedMutex;
    CGSize publishedImageSize{0, 0};
    CGSize publishedSourceSize{0, 0};

    // Can be null; runWithState checks for that, and the methods it calls rely on having been
    // reached through it.
    QopGLData_t* record() const { return manager->glData(); }

    // The core step, on the GL queue.
    void runWithState(const dispatch_block_t& block)
    {
        QopGLData_t* glData = record();
        // With no record the block is never run, so completions inside it never fire and nothing
        // is published.
        if (!glData) return;
        // The state must be in the record before the block runs, or the block would work on
        // whatever the previous instance's block left there.
        state->configureGLData(glData);
        block();
        // Saved after the block, so the next block of this sub-queue starts from this block's
        // result even if another instance used the record in between.
        state->setWithGLData(glData);
        // Published last, so the sizes reflect the state just saved.
        publish();
    }

    void publish()
    {
        // Both sizes are computed before the lock is taken; only the two assignments run under it.
        const CGSize imageSize{CGFloat(state->glImageData.width), CGFloat(state->glImageData.height)};
        // Zero while no source copy is cached.
        const CGSize sourceSize = storedSourceRenderingObjects ? CGSize{CGFloat(storedSourceRenderingObjects->width()),
                                                                        CGFloat(storedSourceRenderingObjects->height())}
                                                               : CGSize{0, 0};
        std::lock_guard lock(publishedMutex);
        publishedImageSize = imageSize;
        publishedSourceSize = sourceSize;
    }

    bool setInputImageData(const std::uint8_t* data, CGSize size, bool immediateProcessing)
    {
        const std::optional<QZPixelSize> pixels = QZPixelSizeFromCGSize(size);
        // A refused size returns false before the record is touched.
        if (!pixels || !QopGLWillAcceptImageOfSize(float(pixels->width), float(pixels->height))) return false;
        QopGLData_t* glData = record();
        // QopLite only reads the pixels of an upload.
        QopBitmap_t bitmap{const_cast<QopColor_t*>(reinterpret_cast<const QopColor_t*>(data)), pixels->width,
                           pixels->height, glData};
        QopGLSetBitmapWithOptionToDeferObjectCreation(&bitmap, glData, immediateProcessing);
        return true;
    }

    void cacheCurrentSourceImage()
    {
        QopGLData_t* glData = record();
        // With no source texture or an empty image nothing is copied, and any earlier copy stays
        // cached.
        if (glData->glImageData.texID == 0 || glData->glImageData.width == 0 || glData->glImageData.height == 0) return;
        // The new copy is made before the old one is deleted, while the record still names the
        // current source.
        const GLuint copy = QopGLCreateCopyOfSourceTexture(glData);
        // The copy this one replaces is the instance's alone: kept, it would never be deleted.
        if (storedSourceRenderingObjects && storedSourceRenderingObjects->textureID() != 0)
            QopGLDeleteProcessingObjects(storedSourceRenderingObjects->textureID(), 0, 0, glData);
        // Width and height are those of the record at the moment of the copy, and the processing
        // textures are 0.
        storedSourceRenderingObjects = QZOpenGLInstanceRenderingObjects::make(
            copy, 0, 0, std::int32_t(glData->glImageData.width), std::int32_t(glData->glImageData.height));
    }

    void resetCurrentSourceImageToCached()
    {
        // Without a cached copy the record and the state are left as they are.
        if (!storedSourceRenderingObjects || storedSourceRenderingObjects->textureID() == 0) return;
        QopGLData_t* glData = record();
        // The cached texture itself becomes the record's source texture, with the size stored when
        // it was copied.
        QopGLSetSourceTexture(storedSourceRenderingObjects->textureID(), GLuint(storedSourceRenderingObjects->width()),
                              GLuint(storedSourceRenderingObjects->height()), glData);
        // The state is refreshed at once, so later steps of the same block that read the state see
        // the restored source.
        state->setWithGLData(glData);
    }

    void cacheOriginalRenderingObjects()
    {
        QopGLData_t* glData = record();
        // The set names the record's own source and processed textures; deleteOwnedTextures frees
        // them through this set only while a thumbnail is active.
        originalRenderingObjects = QZOpenGLInstanceRenderingObjects::make(
            glData->glImageData.texID, glData->glRenderingObjects.processedTexture1,
            glData->glRenderingObjects.processedTexture2, std::int32_t(glData->glImageData.width),
            std::int32_t(glData->glImageData.height));
    }

    void presentRenderbuffer() { manager->presentCurrentRenderbuffer(); }

    // The texture is drawn into the record's renderbuffer, which is then presented at once.
    void showTexture(GLuint texture)
    {
        QopGLShowTexture(record(), texture);
        presentRenderbuffer();
    }

    void renderIdentityImage()
    {
        QopGLData_t* glData = record();
        // A bitmap with no pixel buffer, sized to the current image and tied to the record, run
        // through the effect with default parameters.
        QopBitmap_t bitmap{nullptr, glData->glImageData.width, glData->glImageData.height, glData};
        QopEffectParams_t params;
        QopEffectInitParams(&params);
        QopEffectOriginal(&bitmap, &params);
        presentRenderbuffer();
    }

    void commitChanges()
    {
        // Committing changes the record's source, so the snapshot is taken after the commit and
        // names the new textures.
        QopGLCommitContentsOfFramebuffer(record());
        cacheOriginalRenderingObjects();
    }

    // Reads the source image (or the last result) with `read` into an image for the completion.
    void readBack(void (*read)(QopBitmap_t*, QopGLData_t*), const char* method, const ImageCompletion& completion)
    {
        QopGLData_t* glData = record();
        const GLuint width = glData->glImageData.width;
        const GLuint height = glData->glImageData.height;
        // An empty image is only logged; the steps below then yield a nil image.
        if (width == 0 || height == 0) NSLog("%s %@", method, "The Image is of 0 size.");
        // The pixels are read into the bytes the image then keeps: one full-size buffer, not two.
        const std::size_t count = std::size_t(width) * height;
        CGImageBytes bytes;
        try {
            // A count above the bitmap limit is treated like a failed allocation, before any
            // memory is asked for.
            if (count > QOP_BITMAP_MAX_PIXELS) throw std::bad_alloc();
            bytes.assign(count * 4, 0);
        } catch (const std::bad_alloc&) {
            // On the failure path nil is delivered synchronously, and the GL queue waits for it.
            if (completion) runOnMainQueueAndWait([&] { completion(nullptr); });
            return;
        }
        // No context for an empty image: nothing is read, and the completion gets nil.
        CGContextRef context = QZCGContextCreateWithData(bytes.data(), CGSizeMake(CGFloat(width), CGFloat(height)));
        CGImageRef image = nullptr;
        if (context) {
            // The pixels are read straight into the byte vector; no record is attached to this
            // bitmap.
            QopBitmap_t pixels{reinterpret_cast<QopColor_t*>(bytes.data()), width, height, nullptr};
            read(&pixels, glData);
            // The context is released before the bytes are moved into the image.
            CGContextRelease(context);
            image = CGImageCreateWithRGBAVector(width, height, std::move(bytes));
        }
        // When no context could be made, image is still null here and the completion gets a nil
        // image.
        std::shared_ptr<UIImage> result = UIImage::imageWithCGImage(image);
        CGImageRelease(image);
        // The result is posted, so the GL queue goes on without waiting for the main queue.
        if (completion) dispatch_async(dispatch_get_main_queue(), [completion, result] { completion(result); });
    }

    void setRenderbufferFromOpenGLView(const std::shared_ptr<QZOpenGLView>& view)
    {
        GLuint renderbuffer = 0;
        CGFloat width = 0, height = 0;
        if (view) {
            // Taken on the GL queue thread, where the shared context is current.
            const std::shared_ptr<EAGLContext> shared = EAGLContext::currentContext();
            EAGLContext::dispatchSyncToMainHandingOverCurrentContext([&] {
                const std::shared_ptr<EAGLContext> noted = EAGLContext::currentContext();
                if (noted == shared) NSLog("%s %@", kBindRenderbufferBlockName, "These should not be the same");
                // If the shared context cannot be made current, renderbuffer and both sides stay
                // 0, and the record ends up with no renderbuffer.
                if (!EAGLContext::setCurrentContext(shared)) {
                    NSLog("%s %@", kBindRenderbufferBlockName,
                          "The shared context cannot be made current here: no renderbuffer is made.");
                    return;
                }
                renderbuffer = view->getRenderBufferWithContext(shared);
                // The main thread's own context is put back once the renderbuffer is made.
                EAGLContext::setCurrentContext(noted);
                // The view's bounds are read on the main thread, in the same block.
                const CGRect bounds = view->bounds();
                width = bounds.size.width;
                height = bounds.size.height;
            });
        }
        // A null view also reaches this line with 0, 0, 0, which clears the record's renderbuffer.
        QopGLSetRenderbuffer(record(), renderbuffer, width, height);
    }

    void destroyRenderbufferFromOpenGLView(const std::shared_ptr<QZOpenGLView>& view)
    {
        if (!view) return;
        QopGLData_t* glData = record();
        bool removed = false;
        // The view compares its renderbuffer with the record's and reports through `removed`
        // whether they matched.
        view->releaseRenderbufferAndCheckAgainstID(glData->glRenderingObjects.renderbuffer, &removed);
        // The record is cleared only when it was bound to that view's renderbuffer; otherwise it
        // keeps its current target.
        if (removed) QopGLSetRenderbuffer(glData, 0, 0, 0);
    }

    // A null set does nothing; otherwise the set's three textures and its size become the record's
    // current bitmap.
    void setActiveRenderingObjects(const RenderingObjects& set)
    {
        if (!set) return;
        QopGLSetBitmapWithPrecreatedObjects(set->textureID(), set->processingTexture1(), set->processingTexture2(),
                                            GLuint(set->width()), GLuint(set->height()), record());
    }

    void createCachedThumbnail(CGSize size)
    {
        // The snapshot is taken before the size check, so even a refused size refreshes
        // originalRenderingObjects.
        cacheOriginalRenderingObjects();
        const std::optional<QZPixelSize> pixels = QZPixelSizeFromCGSize(size);
        if (!pixels || !QopGLWillAcceptImageOfSize(float(pixels->width), float(pixels->height))) return;
        // A second thumbnail of one size replaces the first, whose textures would otherwise be
        // named by nothing. While that thumbnail is the current image it already is the picture
        // asked for, and its textures are the state's, so it stays.
        const auto existing = thumbnails.find(thumbnailKey(size));
        if (existing != thumbnails.end()) {
            const RenderingObjects& old = existing->second;
            if (old->textureID() == state->glImageData.texID) return;
            QopGLDeleteProcessingObjects(old->textureID(), old->processingTexture1(), old->processingTexture2(),
                                         record());
            thumbnails.erase(existing);
        }
        QopBitmap_t buffer{};
        // If the CPU buffer cannot be built, nothing is made, and any replaced entry has already
        // been erased.
        if (!QopBitmapBuild(&buffer, pixels->width, pixels->height)) return;
        QopGLData_t* glData = record();
        GLuint texture = 0, processing1 = 0, processing2 = 0;
        QopGLCreateProcessingObjects(&buffer, &texture, &processing1, &processing2, glData);
        RenderingObjects set = QZOpenGLInstanceRenderingObjects::make(
            texture, processing1, processing2, std::int32_t(buffer.width), std::int32_t(buffer.height));
        // The current image is drawn into the new texture at the buffer's pixel size.
        QopGLDrawCurrentImageCenteredInTextureOfSize(glData, texture, float(buffer.width), float(buffer.height));
        thumbnails[thumbnailKey(size)] = set;
        // The CPU buffer is only needed while the textures are created, so it is freed once they
        // exist.
        QopBitmapFree(&buffer);
    }

    void setThumbnailActive(CGSize size)
    {
        QopGLData_t* glData = record();
        // The zero size switches back: the saved read and write textures go back into the record
        // before the original set becomes active.
        if (isZeroSize(size)) {
            if (!originalRenderingObjects) return;
            glData->glRenderingObjects.readTexture = originalRenderingObjects->readTexture();
            glData->glRenderingObjects.writeTexture = originalRenderingObjects->writeTexture();
            setActiveRenderingObjects(originalRenderingObjects);
            return;
        }
        // A size that is no pixel size changes nothing and saves nothing.
        if (!QZPixelSizeFromCGSize(size)) return;
        if (originalRenderingObjects) {
            // The current read and write textures are saved first, so a later zero-size call can
            // restore them. For example, a (64, 64) call followed by a (0, 0) call ends with the
            // original textures.
            originalRenderingObjects->setReadTexture(glData->glRenderingObjects.readTexture);
            originalRenderingObjects->setWriteTexture(glData->glRenderingObjects.writeTexture);
        }
        const auto found = thumbnails.find(thumbnailKey(size));
        // For a size with no thumbnail, the read and write textures are saved but the record keeps
        // its bitmap.
        if (found != thumbnails.end()) setActiveRenderingObjects(found->second);
    }

    void destroyCachedThumbnail(CGSize size)
    {
        if (!QZPixelSizeFromCGSize(size)) return;
        const auto found = thumbnails.find(thumbnailKey(size));
        if (found == thumbnails.end()) return;
        const RenderingObjects& set = found->second;
        // All three of the set's textures are deleted before the entry is erased.
        QopGLDeleteProcessingObjects(set->textureID(), set->processingTexture1(), set->processingTexture2(), record());
        thumbnails.erase(found);
    }

    void createRenderingObjectsWithInputImage(CGImageRef image, const std::uint8_t* data, const RenderingObjects& set)
    {
        std::size_t width = 0, height = 0;
        // The GL queue waits while the image's pixel size is read on the main queue.
        runOnMainQueueAndWait([&] {
            width = CGImageGetWidth(image);
            height = CGImageGetHeight(image);
        });
        // Checked only after the main-queue read, so that read happens even when nothing follows.
        if (!renderingObjectsManager || !set) return;
        renderingObjectsManager->setupRenderingObjects(set, data, int(width), int(height), record());
    }

    // The release's cleanup: every texture the instance still owns, each deleted once. Thumbnail
    // sets left in the dictionary go too, and while one is active the current image's own
    // textures are named only by the saved set.
    void deleteOwnedTextures()
    {
        QopGLData_t* glData = record();
        if (!glData) return;
        const GLuint source = state->glImageData.texID;
        // Seeded with 0 and the state's own textures, so deleteOnce never deletes these; they are
        // left to destroyAssociatedObjectsInGLData.
        std::set<GLuint> deleted = {0, source, state->glRenderingObjects.processedTexture1,
                                    state->glRenderingObjects.processedTexture2};
        bool thumbnailActive = false;
        // Found from the state before the destroy call, by matching each thumbnail's texture
        // against the current source.
        for (const auto& [size, set] : thumbnails) thumbnailActive = thumbnailActive || set->textureID() == source;
        state->destroyAssociatedObjectsInGLData(glData);
        const auto deleteOnce = [&](GLuint texture) {
            // insert reports false for a texture already seen, so a texture shared by two sets, or
            // by a set and the state, is deleted at most once.
            if (deleted.insert(texture).second) QopGLDeleteProcessingObjects(texture, 0, 0, glData);
        };
        const auto deleteSet = [&](const RenderingObjects& set) {
            deleteOnce(set->textureID());
            deleteOnce(set->processingTexture1());
            deleteOnce(set->processingTexture2());
        };
        if (storedSourceRenderingObjects) deleteOnce(storedSourceRenderingObjects->textureID());
        for (const auto& [size, set] : thumbnails) deleteSet(set);
        if (thumbnailActive && originalRenderingObjects) deleteSet(originalRenderingObjects);
        // Cleared last, after every deletion that reads these sets.
        thumbnails.clear();
        storedSourceRenderingObjects.reset();
        originalRenderingObjects.reset();
    }
};

std::shared_ptr<QZOpenGLInstance> QZOpenGLInstance::make(CGSize initialImageSize, QopGLRenderingMode renderingMode,
                                                         QZQueueType renderingQueue)
{
    // Returns null when initWithInitialImageSize returns false.
    return NSObject::create<QZOpenGLInstance>(&QZOpenGLInstance::initWithInitialImageSize, initialImageSize,
                                              renderingMode, renderingQueue);
}

bool QZOpenGLInstance::initWithInitialImageSize(CGSize initialImageSize, QopGLRenderingMode renderingMode,
                                                QZQueueType renderingQueue)
{
    std::shared_ptr<QZOpenGLManager> manager = QZOpenGLManager::sharedOpenGLManager();
    const CGSize maxSize = manager->maxSize();
    // Written so that NaN is refused as well.
    const bool fits = initialImageSize.width <= maxSize.width && initialImageSize.height <= maxSize.height;
    // Checked before retaining, so a refusal here leaves the manager's count untouched.
    if (!fits || manager->setupFailed()) return false;
    // Retaining can still leave the manager failed; it is then released at once to keep its count
    // balanced.
    manager->retainManager();
    if (manager->setupFailed()) {
        manager->releaseManager();
        return false;
    }
    initialImageSize_ = initialImageSize;
    queueType_ = renderingQueue;
    core_ = std::make_shared<Core>(manager);
    // The record's framebuffer is written by the load block on the GL queue, so none is read here:
    // the state never carries one into the record anyway.
    static const QopGLData_t kNoRecord{};
    // The state starts from an empty record, carrying only the rendering mode.
    core_->state->setFreshFromGLData(&kNoRecord, renderingMode);
    queueID_ = manager->generateQueueWithType(renderingQueue);
    // Only Headless instances get a rendering-objects manager.
    if (renderingQueue == QZQueueTypeHeadless)
        core_->renderingObjectsManager = QZOpenGLInstanceRenderingObjectsManager::make();
    return true;
}

QZOpenGLInstance::~QZOpenGLInstance()
{
    // A refused init never sets queueID_ or core_, so there is nothing to undo.
    if (queueID_ == QUEUE_ID_INVALID || !core_) return;
    const std::shared_ptr<QZOpenGLManager> manager = core_->manager;
    // A sub-queue destroyed while paused never runs its pending blocks, the cleanup among them. The
    // three calls reach the GPU queue's bookkeeping in this order, so the resume comes first.
    manager->resumeRenderingOnQueueWithIdentifier(queueID_);
    // core_ is moved into the cleanup block. That block is queued behind every block already
    // waiting, and it calls deleteOwnedTextures directly rather than through runWithState.
    manager->addBlock([core = std::move(core_)] { core->deleteOwnedTextures(); }, queueID_);
    manager->destroyQueueWithIdentifier(queueID_);
    // The instance's retain is dropped now; blocks still queued keep only the Core alive.
    manager->releaseManager();
}

template <class F>
void QZOpenGLInstance::enqueueOnCore(F fn)
{
    // Each block copies core_, keeping the Core alive until the block has run.
    enqueueGLBlock([core = core_, fn = std::move(fn)] { fn(*core); });
}

QopGLData_t* QZOpenGLInstance::glData() const
{
    return core_->manager->glData();
}

CGSize QZOpenGLInstance::currentImageSize() const
{
    std::lock_guard lock(core_->publishedMutex);
    const CGSize size = core_->publishedImageSize;
    // A published zero size means no block has published an image yet: the initial size is
    // answered until one does.
    return size.width == 0 && size.height == 0 ? initialImageSize_ : size;
}

CGSize QZOpenGLInstance::sourceImageSize() const
{
    std::lock_guard lock(core_->publishedMutex);
    return core_->publishedSourceSize;
}

void QZOpenGLInstance::ifImageSizeIsValidForGL(CGSize size, const dispatch_block_t& valid,
                                               const std::function<void(CGSize maxSize)>& otherwise) const
{
    const CGSize maxSize = core_->manager->maxSize();
    // Zero and negative sides are refused here, and NaN fails every comparison.
    const bool fits = size.width > 0 && size.width <= maxSize.width && size.height > 0 && size.height <= maxSize.height;
    if (fits) {
        if (valid) valid();
    } else if (otherwise) {
        otherwise(maxSize);
    }
}

const std::shared_ptr<QZOpenGLState>& QZOpenGLInstance::state() const
{
    return core_->state;
}

const std::shared_ptr<QZOpenGLInstanceRenderingObjectsManager>& QZOpenGLInstance::renderingObjectsManager() const
{
    return core_->renderingObjectsManager;
}

QZOpenGLInstance::RenderingObjects QZOpenGLInstance::originalRenderingObjects() const
{
    return core_->originalRenderingObjects;
}

QZOpenGLInstance::RenderingObjects QZOpenGLInstance::storedSourceRenderingObjects() const
{
    return core_->storedSourceRenderingObjects;
}

const QZOpenGLInstance::ThumbnailDictionary& QZOpenGLInstance::activeThumbnailRenderingObjectsDict() const
{
    return core_->thumbnails;
}

void QZOpenGLInstance::setupProcessingObjects()
{
    enqueueOnCore([](Core& core) { QopGLCreateProcessingFramebuffersAndTexturesForCurrentImage(core.record()); });
}

void QZOpenGLInstance::setInputImageData(const std::uint8_t* data, CGSize size, bool immediateProcessing,
                                         dispatch_block_t completion)
{
    enqueueOnCore([data, size, immediateProcessing, completion = std::move(completion)](Core& core) {
        // The bool result is dropped: the completion runs whether or not the pixels were loaded.
        core.setInputImageData(data, size, immediateProcessing);
        runOnMainQueueAndWait(completion);
    });
}

bool QZOpenGLInstance::setInputImageDataFromGLQueue(const std::uint8_t* data, CGSize size, bool immediateProcessing)
{
    // Runs at once, inside whatever block is already running on the sub-queue.
    return core_->setInputImageData(data, size, immediateProcessing);
}

void QZOpenGLInstance::cacheCurrentSourceImage()
{
    enqueueOnCore([](Core& core) { core.cacheCurrentSourceImage(); });
}

void QZOpenGLInstance::recaptureCurrentStateFromGLQueue()
{
    // Copies the record into the state at once; runWithState copies it again when the block ends.
    core_->state->setWithGLData(core_->record());
}

void QZOpenGLInstance::resetCurrentSourceImageToCachedWithCompletion(dispatch_block_t completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        core.resetCurrentSourceImageToCached();
        runOnMainQueueAndWait(completion);
    });
}

void QZOpenGLInstance::resetCurrentSourceImageToCachedFromGLQueue()
{
    core_->resetCurrentSourceImageToCached();
}

void QZOpenGLInstance::cacheOriginalRenderingObjectsFromGLQueue()
{
    core_->cacheOriginalRenderingObjects();
}

void QZOpenGLInstance::setGLRenderingMode(QopGLRenderingMode mode)
{
    // The mode is written to the record, and runWithState's save at the end of the block carries
    // it into the state.
    enqueueOnCore([mode](Core& core) { core.record()->renderingMode = mode; });
}

void QZOpenGLInstance::showSourceImageWithCompletion(dispatch_block_t completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        // Without a cached copy nothing is drawn or presented, but the completion still runs.
        if (core.storedSourceRenderingObjects && core.storedSourceRenderingObjects->textureID() != 0)
            core.showTexture(core.storedSourceRenderingObjects->textureID());
        runOnMainQueueAndWait(completion);
    });
}

void QZOpenGLInstance::showCurrentImageWithCompletion(dispatch_block_t completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        // Shows the record's current source texture.
        core.showTexture(core.record()->glImageData.texID);
        runOnMainQueueAndWait(completion);
    });
}

void QZOpenGLInstance::showLastRenderedImageWithCompletion(dispatch_block_t completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        // Shows the record's read texture, which holds the last rendered result.
        core.showTexture(core.record()->glRenderingObjects.readTexture);
        runOnMainQueueAndWait(completion);
    });
}

void QZOpenGLInstance::renderIdentityImageWithCompletion(dispatch_block_t completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        core.renderIdentityImage();
        runOnMainQueueAndWait(completion);
    });
}

void QZOpenGLInstance::renderIdentityImageWithCompletionFromGLQueue(const dispatch_block_t& completion)
{
    core_->renderIdentityImage();
    runOnMainQueueAndWait(completion);
}

void QZOpenGLInstance::presentRenderbuffer()
{
    enqueueOnCore([](Core& core) { core.presentRenderbuffer(); });
}

void QZOpenGLInstance::presentRenderbufferFromGLQueue()
{
    core_->presentRenderbuffer();
}

void QZOpenGLInstance::clearCurrentFramebuffer()
{
    enqueueOnCore([](Core& core) {
        // The cleared renderbuffer is presented at once.
        QopGLClearCurrentRenderbuffer(core.record());
        core.presentRenderbuffer();
    });
}

void QZOpenGLInstance::commitChanges()
{
    enqueueOnCore([](Core& core) { core.commitChanges(); });
}

void QZOpenGLInstance::commitChangesFromGLQueue()
{
    core_->commitChanges();
}

void QZOpenGLInstance::getOutputImage(ImageCompletion completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        // The method name is used only as the prefix of readBack's log line.
        core.readBack(QopGLGetBitmapFromFramebuffer, "-[QZOpenGLInstance getOutputImageFromGLQueue:]", completion);
    });
}

void QZOpenGLInstance::getOutputImageFromGLQueue(const ImageCompletion& completion)
{
    core_->readBack(QopGLGetBitmapFromFramebuffer, "-[QZOpenGLInstance getOutputImageFromGLQueue:]", completion);
}

void QZOpenGLInstance::getFinalOutputImage(ImageCompletion completion)
{
    enqueueOnCore([](Core& core) {
        QopGLData_t* glData = core.record();
        const GLuint source = glData->glImageData.texID;
        // A processed texture that is also the source is skipped, so the image about to be read
        // stays intact.
        for (GLuint texture : {glData->glRenderingObjects.processedTexture1, glData->glRenderingObjects.processedTexture2})
            if (texture != source) QopGLDeleteProcessingObjects(0, texture, 0, glData);
    });
    // Queued after the deletion block on the same sub-queue, so the read runs once the textures
    // are gone.
    getOutputImage(std::move(completion));
}

void QZOpenGLInstance::getOutputImageFromLastRender(ImageCompletion completion)
{
    enqueueOnCore([completion = std::move(completion)](Core& core) {
        core.readBack(QopGLGetLastDrawnBitmap, "-[QZOpenGLInstance getOutputImageFromLastRenderFromGLQueue:]",
                      completion);
    });
}

void QZOpenGLInstance::getOutputImageFromLastRenderFromGLQueue(const ImageCompletion& completion)
{
    core_->readBack(QopGLGetLastDrawnBitmap, "-[QZOpenGLInstance getOutputImageFromLastRenderFromGLQueue:]",
                    completion);
}

void QZOpenGLInstance::setRenderbufferFromOpenGLView(std::shared_ptr<QZOpenGLView> view)
{
    // The view is moved into the block and kept alive until the block has run.
    enqueueOnCore([view = std::move(view)](Core& core) { core.setRenderbufferFromOpenGLView(view); });
}

void QZOpenGLInstance::setRenderbufferFromOpenGLViewFromGLQueue(const std::shared_ptr<QZOpenGLView>& view)
{
    core_->setRenderbufferFromOpenGLView(view);
}

void QZOpenGLInstance::destroyRenderbufferFromOpenGLView(std::shared_ptr<QZOpenGLView> view)
{
    enqueueOnCore([view = std::move(view)](Core& core) { core.destroyRenderbufferFromOpenGLView(view); });
}

void QZOpenGLInstance::destroyRenderbufferFromOpenGLViewFromGLQueue(const std::shared_ptr<QZOpenGLView>& view)
{
    core_->destroyRenderbufferFromOpenGLView(view);
}

void QZOpenGLInstance::setShouldBilinearSampleImage(bool bilinear)
{
    enqueueOnCore([bilinear](Core& core) { QopGLSetBitmapBilinearSampling(core.record(), bilinear); });
}

void QZOpenGLInstance::setDestinationImageSizeAndClear(CGSize size)
{
    // The size is checked on the caller's thread; a refused size queues nothing.
    const std::optional<QZPixelSize> pixels = QZPixelSizeFromCGSize(size);
    if (!pixels) return;
    enqueueOnCore([width = float(pixels->width), height = float(pixels->height)](Core& core) {
        QopGLSetDestinationImageSizeAndClear(core.record(), width, height);
    });
}

void QZOpenGLInstance::setOriginalImageSizeAndClear(CGSize size)
{
    const std::optional<QZPixelSize> pixels = QZPixelSizeFromCGSize(size);
    if (!pixels) return;
    enqueueOnCore([width = float(pixels->width), height = float(pixels->height)](Core& core) {
        QopGLSetOriginalImageSizeAndClear(core.record(), width, height);
    });
}

void QZOpenGLInstance::enqueueBlockOnGLThread(dispatch_block_t block)
{
    // Even a raw block goes through runWithState, so it finds this instance's state in the record.
    enqueueGLBlock(std::move(block));
}

void QZOpenGLInstance::enqueueMainThreadBlockOnGLThread(dispatch_block_t block)
{
    if (!block) return;
    // The main-queue block runs while this sub-queue waits for it.
    enqueueGLBlock([block = std::move(block)] { runOnMainQueueAndWait(block); });
}

void QZOpenGLInstance::enqueueGLBlock(dispatch_block_t block)
{
    if (!block) return;
    // The block captures the Core rather than the instance, and a nil block is dropped before
    // anything is queued.
    core_->manager->addBlock([core = core_, block = std::move(block)] { core->runWithState(block); }, queueID_);
}

void QZOpenGLInstance::pauseRendering()
{
    // Pause, cancel and resume are forwarded to the manager under this instance's queue id.
    core_->manager->pauseRenderingOnQueueWithIdentifier(queueID_);
}

void QZOpenGLInstance::cancelRendering()
{
    core_->manager->cancelRenderingOnQueueWithIdentifier(queueID_);
}

void QZOpenGLInstance::resumeRendering()
{
    core_->manager->resumeRenderingOnQueueWithIdentifier(queueID_);
}

void QZOpenGLInstance::createCachedThumbnailImageTexture(CGSize size)
{
    // The size is checked inside the block, on the GL queue.
    enqueueOnCore([size](Core& core) { core.createCachedThumbnail(size); });
}

void QZOpenGLInstance::setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(CGSize size)
{
    core_->setThumbnailActive(size);
}

void QZOpenGLInstance::destroyCachedThumbnailImageTextureForSize(CGSize size)
{
    enqueueOnCore([size](Core& core) { core.destroyCachedThumbnail(size); });
}

void QZOpenGLInstance::createRenderingObjectsWithInputImageFromGLQueue(CGImageRef image, const std::uint8_t* data,
                                                                       const RenderingObjects& renderingObjects)
{
    // Runs at once; the main-queue size read inside it blocks the current GL block.
    core_->createRenderingObjectsWithInputImage(image, data, renderingObjects);
}

void QZOpenGLInstance::setActiveRenderingObjects(RenderingObjects renderingObjects)
{
    enqueueOnCore([set = std::move(renderingObjects)](Core& core) { core.setActiveRenderingObjects(set); });
}

void QZOpenGLInstance::setActiveRenderingObjectsFromGLQueue(const RenderingObjects& renderingObjects)
{
    core_->setActiveRenderingObjects(renderingObjects);
}

void QZOpenGLInstance::commitContentsOfFramebufferToRenderingObjects(RenderingObjects renderingObjects)
{
    enqueueOnCore([set = std::move(renderingObjects)](Core& core) {
        // Does nothing for instances that are not Headless and for a null set.
        if (core.renderingObjectsManager && set)
            core.renderingObjectsManager->commitCurrentFramebufferToRenderingObjects(set, core.record());
    });
}

void QZOpenGLInstance::deleteRenderingObjects(RenderingObjects renderingObjects)
{
    enqueueOnCore([set = std::move(renderingObjects)](Core& core) {
        if (core.renderingObjectsManager && set)
            core.renderingObjectsManager->removeRenderingObjects(set, core.record());
    });
}

void QZOpenGLInstance::destroyMaskRenderingObjects(RenderingObjects renderingObjects)
{
    enqueueOnCore([set = std::move(renderingObjects)](Core&) {
        // Only the set's textureID is used; the Core itself is not touched.
        if (set) QopGLMaskDestroy(set->textureID());
    });
}

}  // namespace tessel

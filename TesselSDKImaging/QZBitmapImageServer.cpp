/*
 * Holds one picture's pixels for editing and runs every edit as a step on one queue: the GL thread
 * when a GL instance is set, otherwise a queue of the server's own on the CPU hi-res processing
 * queue. The input image and a lazily made RGBA buffer sit under one mutex; doStep takes the
 * buffer, lays a bitmap context over it and hands both to the step, and a commit turns the
 * buffer's storage into the new input image. Each queued block records releaseCount when queued
 * and does nothing if releaseInputImage has raised it since. Drawing, cropping and straightening
 * change the size and orientation that later steps use for their contexts.
 */
#include "TesselSDKImaging/QZBitmapImageServer.h"

#include "TesselSDKImaging/Modules/QZModule.h"
#include "TesselSDKImaging/QZBitmapServerDrawing.h"
#include "TesselSDKImaging/QZDispatchPriorityQueue.h"
#include "TesselSDKImaging/QZOpenGLInstance.h"

#include "TesselSDKFoundation/QZGeometry.h"

#include "Foundation/NSLog.h"

#include <algorithm>
#include <cstring>

namespace tessel {

namespace {

// Bytes a context of the size needs; 0 when the size is no pixel size.
std::size_t bytesForSize(CGSize size)
{
    // The negated comparisons also turn away NaN; sides are truncated, so 3.7 x 2 gives 3 x 2 x 4
    // = 24 bytes.
    if (!(size.width >= 1) || !(size.height >= 1) || size.width > 1e8f || size.height > 1e8f) return 0;
    return std::size_t(size.width) * std::size_t(size.height) * kQZBytesPerPixel;
}

}  // namespace

QZBitmapImageServer::~QZBitmapImageServer()
{
    // Only a server made without a GL instance has a queue identifier; its queue is removed once
    // the blocks still on it have run.
    if (queueID_ > 0)
        QZDispatchPriorityQueue::cpuHiresProcessingQueue()->destroyQueueWithIdentifierAfterPendingBlocksComplete(
            queueID_);
}

std::shared_ptr<QZBitmapImageServer>
QZBitmapImageServer::makeWithGLInstance(std::shared_ptr<QZOpenGLInstance> glInstance)
{
    return NSObject::create<QZBitmapImageServer>(
        [&](QZBitmapImageServer& server) { return server.initWithGLInstance(std::move(glInstance)); });
}

std::shared_ptr<QZBitmapImageServer> QZBitmapImageServer::make(CGImageRef image, CGFloat scale,
                                                               UIImageOrientation orientation,
                                                               std::shared_ptr<QZOpenGLInstance> glInstance,
                                                               bool fromGLQueue)
{
    // A null image gives no server at all.
    if (!image) return nullptr;
    return NSObject::create<QZBitmapImageServer>([&](QZBitmapImageServer& server) {
        return server.initWithCGImage(image, scale, orientation, std::move(glInstance), fromGLQueue);
    });
}

std::shared_ptr<QZBitmapImageServer> QZBitmapImageServer::makeHeadless(CGImageRef image, CGFloat scale,
                                                                       UIImageOrientation orientation)
{
    if (!image) return nullptr;
    return NSObject::create<QZBitmapImageServer>([&](QZBitmapImageServer& server) {
        // Set before init so that the queue made during init is of the headless type.
        server.headless_ = true;
        return server.initWithCGImage(image, scale, orientation, nullptr, false);
    });
}

void QZBitmapImageServer::makeOwnQueue(QZQueueType type)
{
    // runBlock passes this identifier with every CPU block, and the destructor removes the queue
    // only when it is positive.
    queueID_ = QZDispatchPriorityQueue::cpuHiresProcessingQueue()->generateQueueForType(type);
}

bool QZBitmapImageServer::initWithGLInstance(std::shared_ptr<QZOpenGLInstance> glInstance)
{
    QZImageServer::initWithGLInstance(std::move(glInstance));
    // With a GL instance the steps run on the GL thread instead, and no queue is made.
    if (!this->glInstance()) makeOwnQueue(QZQueueTypeHires);
    // Queued rather than run, so the first block on the server's queue sets the orientation to Up.
    configureForOrientation(UIImageOrientationUp);
    return true;
}

bool QZBitmapImageServer::initWithCGImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation,
                                          std::shared_ptr<QZOpenGLInstance> glInstance, bool fromGLQueue)
{
    QZImageServer::initWithCGImage(image, scale, orientation, std::move(glInstance), fromGLQueue);
    if (!this->glInstance()) makeOwnQueue(headless_ ? QZQueueTypeHeadless : QZQueueTypeHires);
    // A caller already on the GL queue configures at once, since a queued configure would wait
    // behind the caller's own running block.
    if (fromGLQueue)
        doConfigureForOrientation(orientation);
    else
        configureForOrientation(orientation);
    return true;
}

std::shared_ptr<QZImageBytes> QZBitmapImageServer::data()
{
    std::lock_guard lock(mutex_);
    // May make the buffer here, filled from the committed input or with zeros.
    std::shared_ptr<QZImageBytes> buffer = bufferLocked();
    // The caller may write into it.
    bufferIsInputImage_ = false;
    // The buffer stays shared with the server, so later steps see whatever the caller writes.
    return buffer;
}

std::shared_ptr<QZImageBytes> QZBitmapImageServer::makeBufferLocked(std::size_t length)
{
    std::shared_ptr<QZImageBytes> buffer;
    // Storage reclaimed from a replaced input image is reused when its capacity suffices;
    // otherwise a new store is made and counted in fullSizeAllocations_.
    if (spare_.capacity() >= length) {
        buffer = std::make_shared<QZImageBytes>(std::move(spare_));
    } else {
        buffer = std::make_shared<QZImageBytes>();
        fullSizeAllocations_.fetch_add(1);
    }
    // The spare is handed out at most once: one too small is dropped rather than kept.
    spare_ = QZImageBytes();
    buffer->resize(length);
    return buffer;
}

const std::shared_ptr<QZImageBytes>& QZBitmapImageServer::bufferLocked(bool overwritten)
{
    // An existing buffer comes back as it is, holding whatever the last step left in it.
    if (data_) return data_;
    const std::size_t length = bytesForSize(size());
    data_ = makeBufferLocked(length);
    // A caller that will overwrite every pixel gets the buffer without the copy or the fill.
    if (overwritten) return data_;
    // After a commit the buffer's pixels went to the input image: they come back from it.
    // Otherwise zero-filled: a read-back or a processor before any draw sees black, not old memory.
    std::size_t copied = 0;
    if (bufferIsInputImage_ && inputImage_) {
        // Copies no more than either side holds: a 100-byte image into a 120-byte buffer copies
        // 100 bytes and the fill below zeroes the last 20.
        copied = std::min(length, CGImageGetHeight(inputImage_) * CGImageGetBytesPerRow(inputImage_));
        std::memcpy(data_->data(), CGImageGetBytes(inputImage_), copied);
    }
    std::fill(data_->begin() + std::ptrdiff_t(copied), data_->end(), std::uint8_t(0));
    return data_;
}

std::uint64_t QZBitmapImageServer::releaseCount() const
{
    // Read under the same lock that releaseInputImage takes to increment it.
    std::lock_guard lock(mutex_);
    return releaseCount_;
}

// --- Queuing ---

void QZBitmapImageServer::runBlock(dispatch_block_t block)
{
    if (!block) return;
    // Every block of the server goes through here, so steps run one at a time in the order they
    // were queued.
    if (glInstance())
        glInstance()->enqueueBlockOnGLThread(std::move(block));
    else
        QZDispatchPriorityQueue::cpuHiresProcessingQueue()->addBlock(std::move(block), queueID_);
}

void QZBitmapImageServer::enqueueStep(Step step)
{
    // The count is taken now, on the calling thread: a release between queuing and running turns
    // the step into nothing.
    runBlock([self = self<QZBitmapImageServer>(), step = std::move(step), queuedAt = releaseCount()] {
        self->doStep(step, queuedAt);
    });
}

void QZBitmapImageServer::enqueueBlock(QZBitmapBlock block)
{
    if (!block) return;
    // The step ignores the input image and buffer and gives the block only the context and the
    // stop flag.
    enqueueStep([this, block = std::move(block)](CGContextRef context, CGImageRef, QZImageBytes&) {
        block(context, &stopped_);
    });
}

void QZBitmapImageServer::enqueueQopBlock(QZQopBitmapBlock block)
{
    if (!block) return;
    // Same release check as enqueueStep, but through doWithQopBitmap, so a GL-backed server never
    // touches the CPU buffer.
    runBlock([self = self<QZBitmapImageServer>(), block = std::move(block), queuedAt = releaseCount()] {
        self->doWithQopBitmap(block, queuedAt);
    });
}

void QZBitmapImageServer::doStep(const Step& step, std::uint64_t queuedAt, bool copiesFromTheInput)
{
    std::shared_ptr<QZImageBytes> buffer;
    CGImageRef image = nullptr;
    {
        std::lock_guard lock(mutex_);
        // A step queued before the most recent release is dropped here, before any buffer is made.
        if (queuedAt != releaseCount_) return;
        // Held for the step: a release meanwhile frees neither.
        buffer = bufferLocked(copiesFromTheInput && inputIsUprightAtItsSizeLocked());
        // From here the buffer may differ from the committed input, so getProcessedImage renders
        // it instead of handing out the input.
        bufferIsInputImage_ = false;
        // Retained so the step can draw from the input after the lock is let go.
        image = CGImageRetain(inputImage_);
    }
    const CGSize size = this->size();
    const std::size_t needed = bytesForSize(size);
    CGContextRef context = nullptr;
    // A size needing more bytes than the buffer holds gets no context; the step still runs with a
    // null one, and each step checks for that.
    if (needed > buffer->size())
        NSLog("%s %@", "-[QZBitmapImageServer doWithContext:]", "Image size exceeds the buffer");
    else if (needed > 0)
        context = QZCGContextCreateWithData(buffer->data(), size);
    if (!context) NSLog("%s %@", "-[QZBitmapImageServer doWithContext:]", "NULL context in image server");
    // Runs outside the lock, so a step may call back into methods that take the mutex.
    step(context, image, *buffer);
    CGContextRelease(context);
    CGImageRelease(image);
}

void QZBitmapImageServer::doWithContext(const QZBitmapBlock& block)
{
    if (!block) return;
    // Runs on the caller's thread; the count is read just before, so only a release in between
    // skips the block.
    doStep([&](CGContextRef context, CGImageRef, QZImageBytes&) { block(context, &stopped_); }, releaseCount());
}

void QZBitmapImageServer::doWithQopBitmap(const QZQopBitmapBlock& block)
{
    // Synchronous, with the current count, so only a release between the read and the step skips
    // it.
    doWithQopBitmap(block, releaseCount());
}

void QZBitmapImageServer::doWithQopBitmap(const QZQopBitmapBlock& block, std::uint64_t queuedAt)
{
    if (!block) return;
    // On the GPU the block works on the instance's GL data at its current image size, with no
    // pixel pointer, no buffer and no release check.
    if (const std::shared_ptr<QZOpenGLInstance>& instance = glInstance()) {
        const CGSize size = instance->currentImageSize();
        QopBitmap_t bitmap{nullptr, std::uint32_t(size.width), std::uint32_t(size.height), instance->glData()};
        block(&bitmap, &stopped_);
        return;
    }
    doStep(
        [&](CGContextRef context, CGImageRef, QZImageBytes& buffer) {
            // The library writes width x height pixels: without a context that fits, nothing runs.
            if (!context) return;
            const CGSize size = this->size();
            // The sides come from the same size the context was made for, so the library's width x
            // height pixels fit in the buffer.
            QopBitmap_t bitmap{reinterpret_cast<QopColor_t*>(buffer.data()), std::uint32_t(size.width),
                               std::uint32_t(size.height), nullptr};
            block(&bitmap, &stopped_);
        },
        queuedAt);
}

void QZBitmapImageServer::runModuleFromImageServerThread(const std::shared_ptr<QZModule>& module)
{
    if (!module) return;
    // Each processor's block runs in turn on the calling thread, each as its own step; null
    // processors are skipped.
    for (const std::shared_ptr<QZProcessor>& processor : module->processors())
        if (processor) doWithQopBitmap(processor->qopBitmapBlock());
}

void QZBitmapImageServer::runProcessor(const std::shared_ptr<QZProcessor>& processor)
{
    if (!processor) return;
    QZQopBitmapBlock qopBlock = processor->qopBitmapBlock();
    QZBitmapBlock bitmapBlock = processor->bitmapBlock();
    // The Qop block is chosen when there is no bitmap block or when rendering is on the GPU;
    // otherwise the Core Graphics block is queued, and an empty one queues nothing.
    if (qopBlock && (!bitmapBlock || glInstance()))
        enqueueQopBlock(std::move(qopBlock));
    else
        enqueueBlock(std::move(bitmapBlock));
}

// --- Orientation ---

void QZBitmapImageServer::configureForOrientation(UIImageOrientation orientation)
{
    // Queued, so it takes effect after every block queued before it.
    runBlock([self = self<QZBitmapImageServer>(), orientation] { self->doConfigureForOrientation(orientation); });
}

void QZBitmapImageServer::doConfigureForOrientation(UIImageOrientation newOrientation)
{
    CGSize size = this->size();
    const UIImageOrientation current = orientation();
    // The same orientation leaves the size untouched.
    if (current == newOrientation) return;
    // An orientation outside the eight known values is logged and the size becomes zero, so later
    // steps get no context.
    if (current < UIImageOrientationUp || current > UIImageOrientationRightMirrored) {
        NSLog("%s %@", "-[QZBitmapImageServer doConfigureForOrientation:]",
              NSStringWithFormat("Unhandled orientation: %i", int(current)));
        size = CGSizeMake(0, 0);
    } else if (QZImageOrientationIsTurned(current) != QZImageOrientationIsTurned(newOrientation)) {
        // Moving between a turned and an unturned orientation swaps the sides: 400 x 300 becomes
        // 300 x 400.
        std::swap(size.width, size.height);
    }
    setSize(size);
    setOrientation(newOrientation);
}

UIImageOrientation QZBitmapImageServer::transformedOrientation(UIImageOrientation orientation) const
{
    // The original orientation's transform is applied first and the requested one after it; the
    // product is mapped back to an orientation.
    return QZUIImageOrientationForTransform(CGAffineTransformConcat(
        QZCGAffineTransformForOrientation(originalOrientation()), QZCGAffineTransformForOrientation(orientation)));
}

// --- Drawing ---

QZBitmapImageServer::Step QZBitmapImageServer::drawingStep(UIImageOrientation orientation)
{
    return [this, orientation](CGContextRef context, CGImageRef image, QZImageBytes&) {
        // Draws the retained input into the context at 1 / scale, reading the stop flag as it
        // goes.
        QZBitmapServerDrawImage_UIKit(orientation, image, 1 / scale(), context, &stopped_);
    };
}

bool QZBitmapImageServer::inputIsUprightAtItsSizeLocked() const
{
    const CGSize size = this->size();
    // Exact equality of both sides, scale 1 and orientation Up are all needed for a one-to-one
    // copy of the input's bytes.
    return inputImage_ && orientation() == UIImageOrientationUp && scale() == 1 &&
           CGFloat(CGImageGetWidth(inputImage_)) == size.width && CGFloat(CGImageGetHeight(inputImage_)) == size.height;
}

void QZBitmapImageServer::doDrawingStep(UIImageOrientation orientation, std::uint64_t queuedAt)
{
    {
        std::lock_guard lock(mutex_);
        if (queuedAt != releaseCount_) return;
        // The first draw of an upright picture at its own size copies its pixels one to one: no
        // buffer is made yet. The step that needs one makes it as that copy, or leaves it unfilled
        // when the step copies its own pixels from the input (an upright crop).
        if (!data_ && !stopped_.load() && orientation == UIImageOrientationUp && this->orientation() == orientation &&
            inputIsUprightAtItsSizeLocked()) {
            bufferIsInputImage_ = true;
            return;
        }
    }
    // Otherwise the input is drawn into the buffer with the orientation's transform.
    doStep(drawingStep(orientation), queuedAt);
}

void QZBitmapImageServer::drawImage()
{
    runBlock([self = self<QZBitmapImageServer>(), queuedAt = releaseCount()] {
        // The orientation is read when the block runs, after any configure queued ahead of it.
        self->doDrawingStep(self->orientation(), queuedAt);
    });
}

void QZBitmapImageServer::drawImageOnCurrentThread()
{
    // Runs on the caller's thread with the orientation as it stands now.
    doDrawingStep(orientation(), releaseCount());
}

void QZBitmapImageServer::drawImageWithOrientation(UIImageOrientation orientation)
{
    // The configure is queued first, so the drawing block sees the new size and orientation.
    configureForOrientation(orientation);
    runBlock([self = self<QZBitmapImageServer>(), orientation, queuedAt = releaseCount()] {
        self->doDrawingStep(orientation, queuedAt);
    });
}

void QZBitmapImageServer::resetOrientation()
{
    // Only size and orientation are reset; the pixels are redrawn only when a draw is asked for.
    configureForOrientation(originalOrientation());
}

void QZBitmapImageServer::drawTransformedImageWithOrientation(UIImageOrientation orientation)
{
    runBlock([self = self<QZBitmapImageServer>(), orientation, queuedAt = releaseCount()] {
        // Configure and draw run in one block, so nothing queued elsewhere can come between them.
        const UIImageOrientation t = self->transformedOrientation(orientation);
        self->doConfigureForOrientation(t);
        self->doDrawingStep(t, queuedAt);
    });
}

void QZBitmapImageServer::drawStraightenedwithRotation(CGFloat rotation, CGFloat scale, UIImageOrientation orientation)
{
    runBlock([self = self<QZBitmapImageServer>(), rotation, scale, orientation, queuedAt = releaseCount()] {
        const UIImageOrientation t = self->transformedOrientation(orientation);
        self->doConfigureForOrientation(t);
        self->doStep(
            [&](CGContextRef context, CGImageRef image, QZImageBytes&) {
                if (!context) return;
                // The straightened draw returns the new size, which later steps use for their
                // contexts.
                self->setSize(QZBitmapServerDrawStraightened(context, self->size(), image, rotation, scale, t));
            },
            queuedAt);
    });
}

void QZBitmapImageServer::cropImageToRect(CGRect rect, QZCropRatio aspect)
{
    runBlock([self = self<QZBitmapImageServer>(), rect, aspect, queuedAt = releaseCount()] {
        // An upright crop of the input at its own size copies every pixel it keeps from the input:
        // a buffer made for it is not filled first. A crop that keeps nothing draws nothing.
        const bool copies = !CGRectIsNull(QZBitmapServerCropRect(self->size(), rect, aspect));
        self->doStep(
            [&](CGContextRef context, CGImageRef image, QZImageBytes&) {
                if (!context) return;
                // The cropped draw returns the size of what it kept, which becomes the server's
                // size.
                self->setSize(
                    QZBitmapServerDrawCropped(context, self->size(), image, rect, self->orientation(), aspect));
            },
            queuedAt, copies);
    });
}

// --- Results ---

void QZBitmapImageServer::commit()
{
    // The count is taken when queued, so a release in between leaves the committed image
    // unchanged.
    runBlock([self = self<QZBitmapImageServer>(), queuedAt = releaseCount()] { self->doCommit(queuedAt); });
}

void QZBitmapImageServer::doCommit(std::uint64_t queuedAt)
{
    const CGSize size = this->size();
    const std::size_t needed = bytesForSize(size);
    // Truncated like bytesForSize, so width x height x 4 equals needed.
    const std::size_t width = std::size_t(size.width), height = std::size_t(size.height);
    QZImageBytes pixels;
    CGImageRef previous = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (queuedAt != releaseCount_) return;
        // Makes the buffer if no step has, so a commit with no edits still has the input's pixels.
        const std::shared_ptr<QZImageBytes>& buffer = bufferLocked();
        // Nothing to commit (no context would fit, and none takes a side above 32767): the input
        // image stays.
        if (needed == 0 || needed > buffer->size() || width > 32767 || height > 32767) {
            NSLog("%s %@", "-[QZBitmapImageServer commit]", "NULL context in image server");
            return;
        }
        // The buffer's storage becomes the committed image's, with no full-size copy: until a
        // step needs a buffer again, the server holds one full-size store, not two.
        pixels = std::move(*buffer);
        // Cleared so the next step makes a fresh buffer instead of using the moved-from storage.
        data_ = nullptr;
        previous = inputImage_;
        inputImage_ = nullptr;
    }
    // The buffer can hold more than this size needs, for example a reused larger spare, so it is
    // cut to width x height x 4 bytes.
    pixels.resize(needed);
    CGImageRef committed = CGImageCreateWithRGBAVector(width, height, std::move(pixels));
    // The image being replaced lends its storage to the next buffer when nobody else holds it, so
    // a replay allocates its full-size stores once, not at every step.
    QZImageBytes reclaimed;
    // The old input is released only once the new image exists; its bytes come back in reclaimed
    // when nobody else holds it.
    if (committed) CGImageReleaseReclaimingBytes(previous, &reclaimed);
    {
        std::lock_guard lock(mutex_);
        if (!committed) {
            // Kept as they were.
            data_ = std::make_shared<QZImageBytes>(std::move(pixels));
            // The old input comes back only when no release came meanwhile and nothing took its
            // place.
            if (queuedAt == releaseCount_ && !inputImage_)
                inputImage_ = previous;
            else
                CGImageRelease(previous);
            return;
        }
        // Steps run on this queue one at a time: none came between the hand-over and here.
        bufferIsInputImage_ = queuedAt == releaseCount_;
        // The reclaimed storage becomes the spare only if no release has cleared the server since
        // the commit was queued.
        if (bufferIsInputImage_) spare_ = std::move(reclaimed);
    }
    // From here the server presents the committed pixels as an upright image at scale 1 at their
    // own size.
    setInputImage(committed);
    setScale(1.0f);
    setSize(CGSizeMake(CGFloat(width), CGFloat(height)));
    setOriginalOrientation(UIImageOrientationUp);
    setOrientation(UIImageOrientationUp);
    // Drops the reference that creation returned.
    CGImageRelease(committed);
}

void QZBitmapImageServer::getProcessedImage(QZImageBlock completion)
{
    // Every path hands deliver an image it owns, or null; deliver releases it after the
    // completion, or at once when there is none.
    auto deliver = [completion](CGImageRef image) {
        if (!completion) {
            CGImageRelease(image);
            return;
        }
        // The completion always runs on the main queue.
        dispatch_async(dispatch_get_main_queue(), [completion, image] {
            completion(image);
            CGImageRelease(image);
        });
    };
    runBlock([self = self<QZBitmapImageServer>(), deliver] {
        bool drawn = false;
        CGImageRef input = nullptr;
        {
            std::lock_guard lock(self->mutex_);
            // With nothing drawn and nothing committed, the input image itself is delivered.
            drawn = self->data_ != nullptr || self->bufferIsInputImage_;
            if (!drawn) input = CGImageRetain(self->inputImage_);
        }
        if (!drawn) {
            deliver(input);
            return;
        }
        // Queued from inside the first block, so every step queued before this point runs before
        // the result is taken.
        self->runBlock([self, deliver, queuedAt = self->releaseCount()] {
            CGImageRef committed = nullptr;
            {
                std::lock_guard lock(self->mutex_);
                // A committed buffer is the input image already: no copy of it is made.
                if (queuedAt == self->releaseCount_ && self->bufferIsInputImage_ && !self->isStopped())
                    committed = CGImageRetain(self->inputImage_);
            }
            if (committed) {
                deliver(committed);
                return;
            }
            self->doStep(
                [&](CGContextRef context, CGImageRef, QZImageBytes&) {
                    // A cancelled server delivers null; otherwise an image made from the context's
                    // current pixels.
                    deliver(self->isStopped() ? nullptr : CGBitmapContextCreateImage(context));
                },
                queuedAt);
        });
    });
}

void QZBitmapImageServer::getProcessedImageAndData(QZImageAndDataBlock completion)
{
    // The completion runs on the server's queue while the step holds the buffer.
    enqueueStep([this, completion = std::move(completion)](CGContextRef context, CGImageRef, QZImageBytes& buffer) {
        CGImageRef image = isStopped() ? nullptr : CGBitmapContextCreateImage(context);
        if (completion) completion(image, buffer.data());
        CGImageRelease(image);
    });
}

void QZBitmapImageServer::getProcessedImageAndDataOnCurrentThread(const QZImageAndDataBlock& completion)
{
    doStep(
        [&](CGContextRef context, CGImageRef, QZImageBytes& buffer) {
            // Runs on the caller's thread; a cancel gives a null image, but the data is passed
            // regardless.
            CGImageRef image = isStopped() ? nullptr : CGBitmapContextCreateImage(context);
            if (completion) completion(image, buffer.data());
            CGImageRelease(image);
        },
        releaseCount());
}

void QZBitmapImageServer::getProcessedImageSizeAndData(QZImageSizeAndDataBlock completion)
{
    enqueueStep([completion = std::move(completion)](CGContextRef context, CGImageRef, QZImageBytes& buffer) {
        // The size comes from the context, not from the server's size.
        if (completion)
            completion(
                CGSizeMake(CGFloat(CGBitmapContextGetWidth(context)), CGFloat(CGBitmapContextGetHeight(context))),
                buffer.data());
    });
}

void QZBitmapImageServer::getProcessedImageSizeAndDataOnCurrentThread(const QZImageSizeAndDataBlock& completion)
{
    doStep(
        [&](CGContextRef context, CGImageRef, QZImageBytes& buffer) {
            if (completion)
                completion(
                    CGSizeMake(CGFloat(CGBitmapContextGetWidth(context)), CGFloat(CGBitmapContextGetHeight(context))),
                    buffer.data());
        },
        releaseCount());
}

void QZBitmapImageServer::takeSnapshot(QZSnapshotHandler handler)
{
    if (!handler) return;
    enqueueStep([this, handler = std::move(handler)](CGContextRef context, CGImageRef, QZImageBytes& buffer) {
        auto snapshot = std::make_shared<QZImageBytes>();
        // The snapshot holds the size's bytes; without a context (no usable size or too short a
        // buffer) it is empty.
        if (context) snapshot->assign(buffer.begin(), buffer.begin() + std::ptrdiff_t(bytesForSize(size())));
        // The handler runs on the main queue after the step has finished.
        dispatch_async(dispatch_get_main_queue(), [handler, snapshot] { handler(snapshot); });
    });
}

void QZBitmapImageServer::setPixelsWithSnapshot(std::shared_ptr<const QZImageBytes> snapshot)
{
    if (!snapshot) return;
    enqueueStep([snapshot = std::move(snapshot)](CGContextRef, CGImageRef, QZImageBytes& buffer) {
        // Copies no more than both hold: a snapshot from another size fills only the front of the
        // buffer.
        const std::size_t length = std::min(snapshot->size(), buffer.size());
        if (length > 0) std::memcpy(buffer.data(), snapshot->data(), length);
    });
}

void QZBitmapImageServer::cancelProcessing()
{
    // Set at once so blocks already queued see it and stop; a block queued behind them clears it,
    // so steps queued after the cancel run normally.
    stopped_.store(true);
    runBlock([self = self<QZBitmapImageServer>()] { self->stopped_.store(false); });
}

void QZBitmapImageServer::releaseInputImage()
{
    CGImageRef image = nullptr;
    std::shared_ptr<QZImageBytes> buffer;
    {
        std::lock_guard lock(mutex_);
        image = inputImage_;
        inputImage_ = nullptr;
        // Moved out under the lock, so the buffer is freed only after the lock is let go.
        buffer = std::move(data_);
        data_ = nullptr;
        spare_ = QZImageBytes();
        bufferIsInputImage_ = false;
        // Every block queued before this now sees a stale count and does nothing.
        ++releaseCount_;
    }
    CGImageRelease(image);
}

}  // namespace tessel

/*
 * Implements the shared parts of the abstract image server. It holds the retained input image
 * behind a mutex and sets the initial size, scale and orientation from either a GL instance or a
 * CGImage. It runs a module by handing each gathered processor to the subclass's runProcessor.
 * Drawing, read-back and queueing are left to subclasses.
 */
#include "TesselSDKImaging/QZImageServer.h"

#include "TesselSDKImaging/Modules/QZModule.h"
#include "TesselSDKImaging/Processors/QZStickerLayerProcessor.h"
#include "TesselSDKImaging/QZOpenGLInstance.h"

#include <algorithm>
#include <cmath>

namespace tessel {

bool QZImageOrientationIsTurned(UIImageOrientation orientation)
{
    return orientation == UIImageOrientationLeft || orientation == UIImageOrientationRight ||
           orientation == UIImageOrientationLeftMirrored || orientation == UIImageOrientationRightMirrored;
}

QZImageServer::~QZImageServer()
{
    CGImageRelease(inputImage_);
}

CGImageRef QZImageServer::inputImage() const
{
    std::lock_guard lock(mutex_);
    return inputImage_;
}

void QZImageServer::setInputImage(CGImageRef image)
{
    std::lock_guard lock(mutex_);
    // Returning on the same image skips a needless retain and release pair. Otherwise the new
    // image is retained before the old one is released.
    if (image == inputImage_) return;
    CGImageRetain(image);
    CGImageRelease(inputImage_);
    inputImage_ = image;
}

bool QZImageServer::initWithGLInstance(std::shared_ptr<QZOpenGLInstance> glInstance)
{
    // Without an instance the size starts at 0 x 0.
    setSize(glInstance ? glInstance->currentImageSize() : CGSize{0, 0});
    setScale(1.0f);
    setOriginalOrientation(UIImageOrientationUp);
    glInstance_ = std::move(glInstance);
    return true;
}

bool QZImageServer::initWithCGImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation,
                                    std::shared_ptr<QZOpenGLInstance> glInstance, bool)
{
    // A picture thinner than a pixel at this scale keeps one pixel across: a side of 0 pixels has
    // no bitmap to draw into.
    setSize(CGSize{std::max<CGFloat>(1, std::floor(CGFloat(CGImageGetWidth(image)) * scale)),
                   std::max<CGFloat>(1, std::floor(CGFloat(CGImageGetHeight(image)) * scale))});
    // Example: a 1001-pixel side at scale 0.5 gives floor(500.5) = 500; a 1-pixel side at scale
    // 0.25 floors to 0 and is raised to 1.
    setScale(scale);
    setInputImage(image);
    setOriginalOrientation(orientation);
    glInstance_ = std::move(glInstance);
    return true;
}

void QZImageServer::drawImage()
{
    drawImageWithOrientation(originalOrientation());
}

void QZImageServer::runModule(const std::shared_ptr<QZModule>& module, bool preprocess,
                              const dispatch_block_t& completion)
{
    if (module) {
        // Preprocessing gets a shared reference to this server and runs before any processor is
        // handed on.
        if (preprocess) module->preprocess(self<QZImageServer>());
        // Many stickers make one pass over the image rather than one each.
        for (const std::shared_ptr<QZProcessor>& processor :
             QZStickerLayerProcessor::gatheringStickers(module->processors()))
            runProcessor(processor);
    }
    // The completion also runs for a null module; it signals that the work has been handed over,
    // not that it has finished.
    if (completion) completion();
}

}  // namespace tessel

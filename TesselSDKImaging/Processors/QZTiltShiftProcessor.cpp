/*
 * Blends a blurred copy of the image through a mask filled from the focus settings, band-shaped or
 * radial. Each block captures the focus when made and also holds the processor, whose mask size it
 * reads at run time. With no GPU data, the CPU builds a mask bitmap and runs the tilt-shift tool.
 * Full-size GPU runs make, fill and destroy a mask each time. Preview runs reuse the processor's
 * stored mask and blurred texture, refilling only the mask.
 */
#include "TesselSDKImaging/Processors/QZTiltShiftProcessor.h"

#include "TesselSDKImaging/QZOpenGLInstance.h"
#include "TesselSDKImaging/QZOpenGLInstanceRenderingObjects.h"
#include "TesselSDKImaging/QZPixelSize.h"

#include "Foundation/NSLog.h"
#include "QopLite/QopAlloc.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "QopLite/QopGLConvolution.h"
#include "QopLite/QopGLMask.h"
#include "QopLite/QopMask.h"
#include "QopLite/QopTools.h"

#include <optional>

namespace tessel {

// A snapshot of the focus taken when a block is made. linear() chooses the band mask; any other
// style gets the radial one.
struct QZTiltShiftProcessor::Focus {
    CGPoint center;
    float sigmaR;
    float angle;
    QZTiltShiftStyle style;
    bool isHires;
    MaskAdjustBlock postMaskAdjust;

    bool linear() const { return style == QZTiltShiftStyleLinear; }

    void fill(GLuint maskID, int width, int height, QopGLData_t* glData) const
    {
        if (linear()) {
            QopGLMaskFillLinear(maskID, width, height, center.x, center.y, sigmaR, angle, glData);
        } else {
            QopGLMaskFillRadial(maskID, width, height, center.x, center.y, sigmaR, glData);
        }
    }
};

namespace {

// Whole mask pixels only for finite sides of at least 1: a NaN has no integer to become.
std::optional<QZPixelSize> maskPixels(CGSize size)
{
    const std::optional<QZPixelSize> pixels = QZPixelSizeFromCGSize(size);
    if (!pixels || pixels->width < 1 || pixels->height < 1) return std::nullopt;
    return pixels;
}

}  // namespace

QZTiltShiftProcessor::~QZTiltShiftProcessor()
{
    // The mask goes back to the instance only when both exist, so a processor that never ran a
    // preview frees nothing here.
    if (glInstance_ && maskTextureRenderingObjects_)
        glInstance_->destroyMaskRenderingObjects(maskTextureRenderingObjects_);
}

QZQopBitmapBlock QZTiltShiftProcessor::qopBitmapBlock() const
{
    // The block holds a strong reference to the processor, keeping its preview textures alive as
    // long as the block lives. Const is cast away because the preview path writes the stored
    // records.
    auto processor = std::const_pointer_cast<QZTiltShiftProcessor>(self<QZTiltShiftProcessor>());
    const Focus focus{centerPoint_, sigmaR_, angle_, style_, isHires_, postMaskAdjustBlock_};
    return [processor, focus](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        if (!bitmap || (stop && stop->load())) return;
        // Only logged; the run carries on.
        if (processor->isHires() && processor->glInstance()) {
            NSLog("%s %@", "-[QZTiltShiftProcessor qopBitmapBlock]_block_invoke",
                  "Should not have glinstance set if is hires b/c its not necessasry.");
        }
        // maskSize is read when the block runs, not when it was made. A side below one pixel, or
        // NaN, draws nothing.
        const std::optional<QZPixelSize> mask = maskPixels(processor->maskSize());
        if (!mask) return;
        const int width = int(mask->width), height = int(mask->height);

        if (!bitmap->glData) {
            if (!bitmap->data) return;
            // The CPU mask routines get a data-less bitmap that only gives them the mask size.
            QopBitmap_t sizeOnly{nullptr, mask->width, mask->height, nullptr};
            QopBitmap_t maskBitmap{};
            if (!QopBitmapBuild(&maskBitmap, mask->width, mask->height)) return;
            if (focus.linear()) {
                QopMaskLinear(&sizeOnly, &maskBitmap, focus.center.x, focus.center.y, focus.sigmaR, focus.angle);
            } else {
                QopMaskRadial(&sizeOnly, &maskBitmap, focus.center.x, focus.center.y, focus.sigmaR);
            }
            QopToolDrawParams_t params;
            QopToolDrawParamsInit(&params);
            params.toolType = QopToolTypeTiltShift;
            QopToolRenderHiRes(bitmap, &maskBitmap, &params);
            // This path frees its mask right after the tool has used it.
            QopBitmapFree(&maskBitmap);
            return;
        }

        // Full size on the GPU: a fresh mask each run, destroyed once the blur has used it, so
        // nothing persists between runs.
        if (focus.isHires) {
            GLuint maskID = 0;
            QopGLMaskCreate(&maskID, width, height, bitmap->glData);
            // A mask that cannot be created leaves the image unchanged.
            if (!maskID) return;
            focus.fill(maskID, width, height, bitmap->glData);
            QopConvolutionEffectBlurWithGLMask(bitmap, maskID);
            QopGLMaskDestroy(maskID);
            return;
        }
        // Preview: uses the processor's stored textures, making them on the first run.
        processor->runPreview(bitmap, focus, width, height);
    };
}

void QZTiltShiftProcessor::runPreview(QopBitmap_t* bitmap, const Focus& focus, int width, int height)
{
    // The mask first: one that cannot be made leaves the image as it was.
    if (!maskTextureRenderingObjects_) {
        GLuint maskID = 0;
        QopGLMaskCreate(&maskID, width, height, bitmap->glData);
        if (!maskID) return;
        auto record = QZOpenGLInstanceRenderingObjects::make();
        record->setTextureID(maskID);
        maskTextureRenderingObjects_ = record;
    }
    // The blurred texture is made once, from the first bitmap seen; later runs reuse it even if
    // the bitmap differs.
    if (!processedTextureRenderingObjects_) {
        auto record = QZOpenGLInstanceRenderingObjects::make();
        processedTextureRenderingObjects_ = record;
        GLuint blurred = 0;
        QopConvolutionEffectBlurProcess(bitmap, &blurred);
        record->setTextureID(blurred);
    }
    const GLuint maskID = maskTextureRenderingObjects_->textureID();
    // Refilled every run, so a moved focus shows at once; the optional hook may then adjust the
    // stored mask.
    focus.fill(maskID, width, height, bitmap->glData);
    if (focus.postMaskAdjust) focus.postMaskAdjust(maskTextureRenderingObjects_);
    // Draws the stored blurred texture onto the bitmap through the mask.
    QopGLBitmapDrawExistingProcessedTextureWithMaskTexture(bitmap, processedTextureRenderingObjects_->textureID(),
                                                           maskID, false);
}

}  // namespace tessel

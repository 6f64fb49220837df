/*
 * Draws a group of stickers in one pass. gatheringStickers folds consecutive non-frame stickers
 * into layers. Each layer block captures every sticker's own CPU drawing block when it is made and
 * runs them in order. The CPU block draws them straight into the given context; the GPU block
 * draws them into a zero-filled buffer that is composited onto the GPU bitmap once.
 */
#include "TesselSDKImaging/Processors/QZStickerLayerProcessor.h"

#include "TesselSDKImaging/QZBitmap.h"

#include "CoreGraphics/CGContext.h"
#include "QopLite/QopBitmap.h"

namespace tessel {

namespace {

using StickerBlocks = std::vector<QZBitmapBlock>;

// Stickers draw in list order, later ones over earlier. A raised stop flag ends the loop before
// the next sticker, leaving those already drawn in place.
void drawStickers(CGContextRef context, const StickerBlocks& stickers, const std::atomic<bool>* stop)
{
    for (const QZBitmapBlock& sticker : stickers) {
        if (stop && stop->load()) return;
        sticker(context, stop);
    }
}

}  // namespace

void QZStickerLayerProcessor::initWithStickers(std::vector<std::shared_ptr<QZStickerProcessor>> stickers)
{
    init();
    stickers_ = std::move(stickers);
}

QZProcessorList QZStickerLayerProcessor::gatheringStickers(const QZProcessorList& processors)
{
    QZProcessorList gathered;
    std::vector<std::shared_ptr<QZStickerProcessor>> run;
    // Flushes the pending run: one sticker goes back as itself, two or more become one layer, and
    // none adds nothing. For example, [A, B, Frame, C] gives [layer(A, B), Frame, C].
    const auto endRun = [&] {
        if (run.size() == 1)
            gathered.push_back(run.front());
        else if (!run.empty())
            gathered.push_back(make(std::move(run)));
        run.clear();
    };
    for (const std::shared_ptr<QZProcessor>& processor : processors) {
        auto sticker = std::dynamic_pointer_cast<QZStickerProcessor>(processor);
        // Frame pieces end a run like any other processor and keep their own place.
        if (sticker && !sticker->isFrameType()) {
            run.push_back(std::move(sticker));
            continue;
        }
        endRun();
        gathered.push_back(processor);
    }
    endRun();
    return gathered;
}

QZBitmapBlock QZStickerLayerProcessor::bitmapBlock() const
{
    StickerBlocks stickers;
    // Null entries are skipped, so they take no part in the layer.
    for (const auto& sticker : stickers_)
        if (sticker) stickers.push_back(sticker->bitmapBlock());
    return [stickers = std::move(stickers)](CGContextRef context, const std::atomic<bool>* stop) {
        if (context) drawStickers(context, stickers, stop);
    };
}

QZQopBitmapBlock QZStickerLayerProcessor::qopBitmapBlock() const
{
    StickerBlocks stickers;
    for (const auto& sticker : stickers_)
        if (sticker) stickers.push_back(sticker->bitmapBlock());
    return [stickers = std::move(stickers)](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        // Needs a GPU bitmap of at least one pixel; a bitmap without glData is left untouched.
        if (!bitmap || !bitmap->glData || bitmap->width < 1 || bitmap->height < 1 || (stop && stop->load())) return;
        // Value-initialised, so any pixel no sticker covers stays zero in the composite.
        std::vector<QopColor_t> layer(std::size_t(bitmap->width) * std::size_t(bitmap->height));
        CGContextRef context = QZCGContextCreateWithData(layer.data(), CGSizeMake(CGFloat(bitmap->width),
                                                                                 CGFloat(bitmap->height)));
        if (!context) return;
        drawStickers(context, stickers, stop);
        CGContextRelease(context);
        // A stop raised while drawing skips the composite, so a half-drawn layer never reaches the
        // image.
        if (stop && stop->load()) return;
        // Wraps the vector with the bitmap's own glData. The vector must outlive the composite
        // call.
        QopBitmap_t source{layer.data(), bitmap->width, bitmap->height, bitmap->glData};
        QopBitmapEffectBitmapComposite(bitmap, &source);
    };
}

}  // namespace tessel

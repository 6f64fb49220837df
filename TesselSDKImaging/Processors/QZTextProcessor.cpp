/*
 * Turns the text settings into drawing blocks for a CPU context and for a GPU bitmap. Every
 * setting and a newly made font are copied into each block, so a block keeps drawing the text it
 * was made with after the setters change. Both blocks hand the work to the QZText routines with
 * centre alignment.
 */
#include "TesselSDKImaging/Processors/QZTextProcessor.h"

#include "TesselSDKImaging/Text/QZText.h"

namespace tessel {

namespace {

// The block's own font, released with the last copy of the block.
std::shared_ptr<const CTFont> fontOwnedByBlock(const std::string& name)
{
    // The deleter's CFRelease balances the Create call.
    return std::shared_ptr<const CTFont>(CTFontCreateWithName(name, 30), [](CTFontRef font) { CFRelease(font); });
}

}  // namespace

QZBitmapBlock QZTextProcessor::bitmapBlock() const
{
    return [text = text_, foreground = foregroundColor_, background = backgroundColor_, rect = rect_, scale = scale_,
            rotation = rotation_,
            font = fontOwnedByBlock(fontName_)](CGContextRef context, const std::atomic<bool>* stop) {
        QZText(context, stop, text, foreground, background, QZTextCenterAlign, rect, scale, rotation, font.get(),
               false);
    };
}

QZQopBitmapBlock QZTextProcessor::qopBitmapBlock() const
{
    return
        [text = text_, foreground = foregroundColor_, background = backgroundColor_, rect = rect_, scale = scale_,
         rotation = rotation_, font = fontOwnedByBlock(fontName_)](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
            // Only the GPU block checks stop before it starts; both pass stop on to the text
            // routine.
            if (stop && stop->load()) return;
            QZQopText(bitmap, stop, text, foreground, background, QZTextCenterAlign, rect, scale, rotation, font.get(),
                      false);
        };
}

bool QZTextProcessor::changesTheImage() const
{
    return QZTextHasInk(text_);
}

}  // namespace tessel

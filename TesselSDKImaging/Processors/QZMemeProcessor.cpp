/*
 * Draws the meme's top and bottom captions. drawingOf copies the texts, rectangles, font sizes,
 * scale and font source when a block is made. Each run creates a font per caption, draws the
 * caption through QZText on Core Graphics or QZQopText on the GPU, and releases the font.
 * changesTheImage reports an edit only when either text has ink.
 */
#include "TesselSDKImaging/Processors/QZMemeProcessor.h"

#include "TesselSDKImaging/Text/QZMemeFont.h"
#include "TesselSDKImaging/Text/QZText.h"

#include "Foundation/NSLog.h"
#include "UIKit/UIColor.h"

namespace tessel {

namespace {

struct Caption {
    std::string text;
    CGRect rect = CGRectZero;
    QZTextVerticalAlignment alignment = QZTextTopAlign;
    CGFloat fontSize = 0;
};

// What both blocks capture: the captions in drawing order, the enlargement, and where the font
// comes from.
struct MemeDrawing {
    Caption captions[2];
    CGFloat scale = 0;
    QZMemeFontSource fontSource;
    // Captions are drawn white with a black outline at 0.9 alpha.
    std::shared_ptr<UIColor> fill = UIColor::whiteColor();
    std::shared_ptr<UIColor> outline = UIColor::colorWithWhite(0, 0.9f);

    template <class Draw>
    void forEachCaption(const Draw& draw) const
    {
        // The top caption is always drawn before the bottom one.
        for (const Caption& caption : captions) {
            CTFontRef font = QZMemeFontCreateWithSource(fontSource, caption.fontSize);
            // A caption whose font cannot be created is skipped, and the other caption is still
            // drawn.
            if (!font) continue;
            draw(caption, fill, outline, font);
            // Each font is released right after its caption, so a run holds at most one font.
            CFRelease(font);
        }
    }
};

MemeDrawing drawingOf(const QZMemeProcessor& meme)
{
    MemeDrawing drawing;
    drawing.captions[0] = {meme.topText(), meme.topRect(), QZTextTopAlign, meme.topFontSize()};
    drawing.captions[1] = {meme.bottomText(), meme.bottomRect(), QZTextBottomAlign, meme.bottomFontSize()};
    drawing.scale = meme.scale();
    drawing.fontSource = QZMemeFontSourceCurrent();
    // Logged each time a drawing is built from a bundle source that names no file.
    if (drawing.fontSource.fromBundle && drawing.fontSource.file.empty())
        NSLog("%s %@", "QZMemeProcessor", "the resource bundle holds no Impact.ttf: no caption is drawn");
    return drawing;
}

}  // namespace

QZBitmapBlock QZMemeProcessor::bitmapBlock() const
{
    // The captions are fixed when the block is made. This block leaves stop checks to QZText.
    return [drawing = drawingOf(*this)](CGContextRef context, const std::atomic<bool>* stop) {
        drawing.forEachCaption([&](const Caption& c, const auto& fill, const auto& outline, CTFontRef font) {
            QZText(context, stop, c.text, fill, outline, c.alignment, c.rect, drawing.scale, 0, font, true);
        });
    };
}

QZQopBitmapBlock QZMemeProcessor::qopBitmapBlock() const
{
    return [drawing = drawingOf(*this)](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        // A run stopped before it starts creates no fonts.
        if (stop && stop->load()) return;
        drawing.forEachCaption([&](const Caption& c, const auto& fill, const auto& outline, CTFontRef font) {
            QZQopText(bitmap, stop, c.text, fill, outline, c.alignment, c.rect, drawing.scale, 0, font, true);
        });
    };
}

bool QZMemeProcessor::changesTheImage() const
{
    // Blank or empty captions alone leave the image unchanged.
    return QZTextHasInk(topText_) || QZTextHasInk(bottomText_);
}

}  // namespace tessel

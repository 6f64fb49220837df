/*
 * Fills an 8 by 8 point tile with one colour and lays the noise texture over it when asked. A
 * missing colour leaves the tile unfilled, with only the noise if that was asked for.
 */
#include "Generators/QZCanvasImages.h"

#include "Generators/QZGeneratorSupport.h"

namespace customizer {

using namespace generators;

NSImagePtr tileableCanvasImageWithColor(const NSColorPtr& color, bool noise, CGFloat scale)
{
    // The editor tiles it behind the photo at 8 points.
    return layeredImage(CGSizeMake(8 * scale, 8 * scale), [&](CGContextRef context, CGRect rect) {
        CGContextDoWithTempState(context, [&] {
            if (!color) return;
            context->setFillColor(color->CGColor());
            context->fillRect(rect);
        });
        if (noise) CGContextAddNoise(context);
    });
}

}  // namespace customizer

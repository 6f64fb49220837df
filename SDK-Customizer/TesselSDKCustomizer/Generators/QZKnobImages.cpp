/*
 * Builds the slider knob and the small knob by filling colours through mask images, layer over
 * layer. knobMasks loads a knob's four masks by a file-name prefix. drawKnob paints them in a
 * fixed order: drop shadow, stroke, a two-colour bezel gradient, then the core, so each layer
 * covers the ones before it. The small knob can add an arrow drawn from three more masks, named by
 * its style.
 */
#include "Generators/QZKnobImages.h"

#include "Generators/QZGeneratorSupport.h"

namespace customizer {

using namespace generators;

namespace {

// The four masks one knob is drawn from. Any of them may be null when its file gives no image.
struct KnobMasks {
    NSImagePtr stroke, dropShadow, core, bezel;
};

KnobMasks knobMasks(const std::string& prefix)
{
    return {mask(prefix + "stroke.png"), mask(prefix + "drop_shadow.png"), mask(prefix + "core.png"), mask(prefix + "bezel.png")};
}

// Each layer is painted into the same rect over the one before, so the core always ends up on top
// of the bezel, stroke and shadow.
void drawKnob(CGContextRef context, CGRect rect, const KnobMasks& masks, const NSColorPtr& handleColor,
              const NSColorPtr& bezelTopColor, const NSColorPtr& bezelBottomColor, const NSColorPtr& strokeColor,
              const NSColorPtr& shadowColor)
{
    solid(context, masks.dropShadow, shadowColor, rect);
    solid(context, masks.stroke, strokeColor, rect);
    gradient(context, masks.bezel, bezelTopColor, bezelBottomColor, rect);
    solid(context, masks.core, handleColor, rect);
}

}  // namespace

NSImagePtr sliderKnobWithColors(const NSColorPtr& handleColor, const NSColorPtr& bezelTopColor,
                                const NSColorPtr& bezelBottomColor, const NSColorPtr& strokeColor,
                                const NSColorPtr& shadowColor)
{
    KnobMasks masks = knobMasks("knob_");
    // The image takes the bezel mask's size, so its pixel size comes from the resource rather than
    // from a scale argument.
    return layeredImage(sizeOf(masks.bezel), [&](CGContextRef context, CGRect rect) {
        drawKnob(context, rect, masks, handleColor, bezelTopColor, bezelBottomColor, strokeColor, shadowColor);
    });
}

NSImagePtr smallKnobWithColorsAndStyle(const NSColorPtr& handleColor, const NSColorPtr& bezelTopColor,
                                       const NSColorPtr& bezelBottomColor, const NSColorPtr& strokeColor,
                                       const NSColorPtr& shadowColor, const std::optional<std::string>& style)
{
    KnobMasks masks = knobMasks("knob_small_");
    NSImagePtr arrowCore, arrowDropShadow, arrowShadow;
    if (style) {
        arrowCore = mask(*style + "_arrow_core.png");
        arrowDropShadow = mask(*style + "_arrow_drop_shadow.png");
        arrowShadow = mask(*style + "_arrow_shadow.png");
    }
    // A knob with an arrow is the size of its arrow (the editor shows the straightening knob larger
    // than the resize knob); the knob's masks are scaled into it.
    CGSize size = style && arrowCore ? sizeOf(arrowCore) : sizeOf(masks.bezel);
    return layeredImage(size, [&](CGContextRef context, CGRect rect) {
        drawKnob(context, rect, masks, handleColor, bezelTopColor, bezelBottomColor, strokeColor, shadowColor);
        // Without a style, only the four knob layers are drawn.
        if (!style) return;
        // Normal blending is set for the three arrow layers: a half-white drop shadow through
        // overlay, the core a shade darker than the handle, and a quarter-black shadow on top.
        context->setBlendMode(kCGBlendModeNormal);
        overlay(context, [&] { solid(context, arrowDropShadow, white(0.5), rect); });
        solid(context, arrowCore, shift(handleColor, -0.1), rect);
        solid(context, arrowShadow, black(0.25), rect);
    });
}

}  // namespace customizer

/*
 * Builds the window's preview images from a theme's colours. Each function asks a generator for an
 * element's image, then scales it to the size the preview draws. The two scaling helpers pass a
 * null image through as null, so a generator that gives nothing yields no preview image. Buttons
 * and icons come in big and small forms built from the same generators.
 */
#include "App/QZPreviewBuilders.h"

#include "Generators/QZBarImages.h"
#include "Generators/QZButtonImages.h"
#include "Generators/QZIconImages.h"
#include "Generators/QZKnobImages.h"
#include "Generators/QZSliderImages.h"

namespace customizer {

namespace {

// Scales the whole image, caps included, to the size.
NSImagePtr stretched(const NSImagePtr& image, CGSize size) { return image ? image->imageByStretchingToSize(size) : nullptr; }

// Widens the image to the size while the capInset points at each end keep their shape, so only the
// middle stretches.
NSImagePtr resized(const NSImagePtr& image, CGSize size, CGFloat capInset)
{
    return image ? image->imageByResizingToSize(size, capInset, 0) : nullptr;
}

// The editor's buttons are 24 x 30 points: doubled, then widened between their caps.
NSImagePtr bigButton(const NSImagePtr& image) { return resized(stretched(image, {48, 60}), {112, 60}, 12); }

// The small button is drawn at 24 x 30 and widened to 56 x 30 between 5-point caps. It is then
// shrunk whole to 42 x 23, which is 0.75 of the width and about 0.77 of the height.
NSImagePtr smallButton(const NSImagePtr& image) { return stretched(resized(stretched(image, {24, 30}), {56, 30}, 5), {42, 23}); }

NSImagePtr applyButton(const OverallAppearance& r, bool highlighted)
{
    // The highlighted generator gets no inner shadow colour; the normal one does.
    if (highlighted)
        return stretchableActiveApplyButtonWithColorsSizeAndScale(r.applyButtonGradientTopColor(),
                                                                  r.applyButtonGradientBottomColor(), r.applyButtonStrokeColor());
    return stretchableApplyButtonWithColorsSizeAndScale(r.applyButtonGradientTopColor(), r.applyButtonGradientBottomColor(),
                                                        r.applyButtonStrokeColor(), r.applyButtonInnerShadowColor());
}

NSImagePtr cancelButton(const OverallAppearance& r, bool highlighted)
{
    // Both states take the same three colours; only the generator differs.
    if (highlighted)
        return stretchableActiveCancelButtonWithColorsSizeAndScale(r.cancelButtonColor(), r.cancelButtonStrokeColor(),
                                                                   r.cancelButtonInnerShadowColor());
    return stretchableCancelButtonWithColorsSizeAndScale(r.cancelButtonColor(), r.cancelButtonStrokeColor(),
                                                         r.cancelButtonInnerShadowColor());
}

NSImagePtr unselectedIcon(const OverallAppearance& r, const std::string& name)
{
    return iconWithNameColorsAndState(name, r.defaultIconDropShadowColor(), r.defaultIconStrokeColor(),
                                      r.defaultIconGradientTopColor(), r.defaultIconGradientBottomColor(),
                                      r.defaultIconInnerShadowColor(), false);
}

NSImagePtr selectedIcon(const OverallAppearance& r, const std::string& name)
{
    // The selected icon puts the glow colour where the unselected one puts its drop shadow, and
    // passes true as the state.
    return iconWithNameColorsAndState(name, r.highlightedIconGlowColor(), r.highlightedIconStrokeColor(),
                                      r.highlightedIconGradientTopColor(), r.highlightedIconGradientBottomColor(),
                                      r.highlightedIconInnerShadowColor(), true);
}

}  // namespace

NSImagePtr bigNavBarImageAtSize(const OverallAppearance& r, CGSize size)
{
    // The bar is the same in every column: stretched to any width (narrower than the editor's 320
    // points too) it is the bar the editor shows.
    return stretched(stretchableNavigationBarImageWithColorAndScale(r.navBarColor(), r.navBarOuterStrokeColor(),
                                                                    r.navBarInnerStrokeColor(), r.useNoise(), 1.0),
                     size);
}

// The bottom bar is asked for at scale 2.0, against 1.0 for the navigation bar, before both are
// stretched to the size.
NSImagePtr bigBottomBarImageAtSize(const OverallAppearance& r, CGSize size)
{
    return stretched(stretchableToolBarWithMidColorAndSize(r.bottomBarColor(), r.bottomBarOuterStrokeColor(),
                                                           r.bottomBarInnerStrokeColor(), r.useNoise(), 2.0),
                     size);
}

NSImagePtr bigHomeBarAtSize(const OverallAppearance& r, CGSize size)
{
    // The home bar takes the bottom bar's colours and noise setting.
    return stretched(stretchableHomeBottomBarWithMidColorStrokesSizeAndScale(
                         r.bottomBarColor(), r.bottomBarOuterStrokeColor(), r.bottomBarInnerStrokeColor(), r.useNoise(), 2.0),
                     size);
}

NSImagePtr bigApplyButtonImage(const OverallAppearance& r, bool highlighted) { return bigButton(applyButton(r, highlighted)); }
NSImagePtr bigCancelButtonImage(const OverallAppearance& r, bool highlighted) { return bigButton(cancelButton(r, highlighted)); }
// Small buttons exist only in the normal state, unlike the big ones.
NSImagePtr smallApplyButtonImage(const OverallAppearance& r) { return smallButton(applyButton(r, false)); }
NSImagePtr smallCancelButtonImage(const OverallAppearance& r) { return smallButton(cancelButton(r, false)); }
// The big icon previews always draw the icon named "enhance".
NSImagePtr bigUnselectedIconImage(const OverallAppearance& r) { return unselectedIcon(r, "enhance"); }
NSImagePtr bigSelectedIconImage(const OverallAppearance& r) { return selectedIcon(r, "enhance"); }

NSImagePtr smallUnselectedIconImageWithName(const OverallAppearance& r, const std::string& name)
{
    // A small icon is any named icon stretched to 37 x 37.
    return stretched(unselectedIcon(r, name), {37, 37});
}

NSImagePtr smallSelectedIconImageWithName(const OverallAppearance& r, const std::string& name)
{
    return stretched(selectedIcon(r, name), {37, 37});
}

NSImagePtr bigKnobImage(const OverallAppearance& r)
{
    // The knob is returned at the generator's own size, not stretched.
    return sliderKnobWithColors(r.handleColor(), r.handleBezelGradientTopColor(), r.handleBezelGradientBottomColor(),
                                r.handleStrokeColor(), r.handleShadowColor());
}

NSImagePtr bigSliderConnectorImage(const OverallAppearance& r, CGSize size)
{
    // The connector uses the bottom bar's colour and outer stroke, the same pair passed to the
    // caps and centre below.
    return stretched(sliderStretchableImageWithColors(r.bottomBarColor(), r.bottomBarOuterStrokeColor()), size);
}

NSImagePtr bigSliderLeftCap(const OverallAppearance& r) { return sliderLeftCapWithColors(r.bottomBarColor(), r.bottomBarOuterStrokeColor()); }
NSImagePtr bigSliderRightCap(const OverallAppearance& r) { return sliderRightCapWithColors(r.bottomBarColor(), r.bottomBarOuterStrokeColor()); }
NSImagePtr bigSliderCenter(const OverallAppearance& r) { return sliderCenterWithColors(r.bottomBarColor(), r.bottomBarOuterStrokeColor()); }

}  // namespace customizer

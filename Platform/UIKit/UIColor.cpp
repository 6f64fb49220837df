/*
 * Wraps a CGColor in a UIColor that owns one reference to it, plus the image for pattern colours.
 * Each factory builds or retains a colour and hands that reference to adopt, and the destructor
 * releases it. Pattern colours draw through two callbacks that share a heap-held image pointer.
 * Equality, hashing and description switch on whether a pattern image is held.
 */
#include "UIKit/UIColor.h"

#include "CoreGraphics/CGObjectValue.h"
#include "Foundation/NSString.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace tessel {

// A friend of UIColor, so NSObject::create can reach the private initializer that takes over the
// colour reference.
class UIColorFactory {
public:
    static std::shared_ptr<UIColor> adopt(CGColorRef color, std::shared_ptr<UIImage> image)
    {
        return NSObject::create<UIColor>(&UIColor::initWithAdoptedColor, color, std::move(image));
    }
};

namespace {

// Takes over a reference the caller already holds; a failed creation passes through as a null
// UIColor.
std::shared_ptr<UIColor> adopt(CGColorRef color, std::shared_ptr<UIImage> image = nullptr)
{
    if (!color) return nullptr;
    return UIColorFactory::adopt(color, std::move(image));
}

CGColorRef makeColor(CGColorSpaceRef (*create)(), std::initializer_list<CGFloat> components)
{
    CGColorSpaceRef space = create();
    // The component count must match the space plus alpha: four for RGB, two for grey.
    CGColorRef color = CGColorCreate(space, components.begin());
    // Only this function's reference to the space is dropped, once the colour is made.
    CGColorSpaceRelease(space);
    return color;
}

// The pattern may outlive the UIColor (a CGColor retained elsewhere), so it owns a reference.
void releasePatternImage(void* info)
{
    delete static_cast<std::shared_ptr<UIImage>*>(info);
}

void drawPatternImage(void* info, CGContextRef context)
{
    // One cell is the image at its own size from the cell's origin; the tiling step equals that
    // size, so cells abut.
    const std::shared_ptr<UIImage>& image = *static_cast<std::shared_ptr<UIImage>*>(info);
    CGSize size = image->size();
    CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image->CGImage());
}

}  // namespace

void UIColor::initWithAdoptedColor(CGColorRef color, std::shared_ptr<UIImage> patternImage)
{
    color_ = color;
    patternImage_ = std::move(patternImage);
}

UIColor::~UIColor()
{
    CGColorRelease(color_);
}

std::shared_ptr<UIColor> UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return adopt(makeColor(CGColorSpaceCreateDeviceRGB, {red, green, blue, alpha}));
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(CGFloat white, CGFloat alpha)
{
    return adopt(makeColor(CGColorSpaceCreateDeviceGray, {white, alpha}));
}

std::shared_ptr<UIColor> UIColor::colorWithCGColor(CGColorRef color)
{
    // Retained because adopt takes over a reference that the destructor releases; a null colour
    // stays null.
    return adopt(CGColorRetain(color));
}

std::shared_ptr<UIColor> UIColor::colorWithPatternImage(std::shared_ptr<UIImage> image)
{
    // Without a CGImage there is nothing to tile.
    if (!image || !image->CGImage()) return nullptr;
    CGSize size = image->size();
    CGPatternCallbacks callbacks{0, drawPatternImage, releasePatternImage};
    // The pattern gets its own heap shared_ptr, deleted by releasePatternImage when the pattern
    // goes.
    auto* info = new std::shared_ptr<UIImage>(image);
    CGPatternRef pattern = CGPatternCreate(info, CGRectMake(0, 0, size.width, size.height), CGAffineTransformIdentity,
                                           size.width, size.height, kCGPatternTilingConstantSpacing, true, &callbacks);
    if (!pattern) {
        // On failure the info is freed here rather than by the release callback.
        delete info;
        return nullptr;
    }
    // A pattern space with no base space, so the only component passed is the alpha, 1.
    CGColorSpaceRef space = CGColorSpaceCreatePattern(nullptr);
    const CGFloat alpha = 1;
    CGColorRef color = CGColorCreateWithPattern(space, pattern, &alpha);
    CGColorSpaceRelease(space);
    // patternImage_ keeps the image as well, for equality, hash and description.
    CGPatternRelease(pattern);
    return adopt(color, std::move(image));
}

std::shared_ptr<UIColor> UIColor::blackColor()
{
    return colorWithWhite(0, 1);
}
std::shared_ptr<UIColor> UIColor::darkGrayColor()
{
    return colorWithWhite(1.0f / 3, 1);
}
std::shared_ptr<UIColor> UIColor::lightGrayColor()
{
    return colorWithWhite(2.0f / 3, 1);
}
std::shared_ptr<UIColor> UIColor::whiteColor()
{
    return colorWithWhite(1, 1);
}
std::shared_ptr<UIColor> UIColor::grayColor()
{
    return colorWithWhite(0.5f, 1);
}
std::shared_ptr<UIColor> UIColor::clearColor()
{
    return colorWithWhite(0, 0);
}
std::shared_ptr<UIColor> UIColor::redColor()
{
    return colorWithRed(1, 0, 0, 1);
}
std::shared_ptr<UIColor> UIColor::greenColor()
{
    return colorWithRed(0, 1, 0, 1);
}
std::shared_ptr<UIColor> UIColor::blueColor()
{
    return colorWithRed(0, 0, 1, 1);
}
std::shared_ptr<UIColor> UIColor::cyanColor()
{
    return colorWithRed(0, 1, 1, 1);
}
std::shared_ptr<UIColor> UIColor::yellowColor()
{
    return colorWithRed(1, 1, 0, 1);
}
std::shared_ptr<UIColor> UIColor::magentaColor()
{
    return colorWithRed(1, 0, 1, 1);
}
std::shared_ptr<UIColor> UIColor::orangeColor()
{
    return colorWithRed(1, 0.5f, 0, 1);
}
std::shared_ptr<UIColor> UIColor::purpleColor()
{
    return colorWithRed(0.5f, 0, 0.5f, 1);
}
std::shared_ptr<UIColor> UIColor::brownColor()
{
    return colorWithRed(0.6f, 0.4f, 0.2f, 1);
}

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const
{
    // The pattern image is passed on, so the copy still compares and hashes as a pattern.
    return adopt(CGColorCreateCopyWithAlpha(color_, alpha), patternImage_);
}

bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const
{
    const CGFloat* c = CGColorGetComponents(color_);
    CGFloat rgba[4];
    switch (CGColorSpaceGetModel(CGColorGetColorSpace(color_))) {
    // Grey spreads to all three channels: white 0.5 with alpha 1 gives 0.5, 0.5, 0.5, 1.
    case kCGColorSpaceModelMonochrome: rgba[0] = rgba[1] = rgba[2] = c[0], rgba[3] = c[1]; break;
    case kCGColorSpaceModelRGB: std::copy(c, c + 4, rgba); break;
    // Pattern colours, and any other model, answer false and write nothing.
    default: return false;
    }
    // Null out-pointers are skipped, so callers can ask for some channels only.
    if (red) *red = rgba[0];
    if (green) *green = rgba[1];
    if (blue) *blue = rgba[2];
    if (alpha) *alpha = rgba[3];
    return true;
}

bool UIColor::getWhite(CGFloat* white, CGFloat* alpha) const
{
    if (CGColorSpaceGetModel(CGColorGetColorSpace(color_)) != kCGColorSpaceModelMonochrome) return false;
    const CGFloat* c = CGColorGetComponents(color_);
    if (white) *white = c[0];
    if (alpha) *alpha = c[1];
    return true;
}

void UIColor::set() const
{
    setFill();
    setStroke();
}

void UIColor::setFill() const
{
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color_);
}
void UIColor::setStroke() const
{
    CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), color_);
}

bool UIColor::isEqual(const NSObject& other) const
{
    auto* color = dynamic_cast<const UIColor*>(&other);
    if (!color) return false;
    // Pattern colours equal only the same object, so two colours made from one image differ.
    if (patternImage_ || color->patternImage_) return this == color;
    // Compares space and components, so grey white 1 does not equal RGB 1, 1, 1.
    return CGColorEqualToColor(color_, color->color_);
}

std::size_t UIColor::hash() const
{
    // Kept in step with isEqual: patterns use the base hash, the others hash the colour's value.
    return patternImage_ ? NSObject::hash() : CGObjectValue::hashOfColor(color_);
}

std::string UIColor::description() const
{
    const CGFloat* c = CGColorGetComponents(color_);
    switch (CGColorSpaceGetModel(CGColorGetColorSpace(color_))) {
    case kCGColorSpaceModelMonochrome: return NSStringWithFormat("UIDeviceWhiteColorSpace %g %g", c[0], c[1]);
    case kCGColorSpaceModelRGB: return NSStringWithFormat("UIDeviceRGBColorSpace %g %g %g %g", c[0], c[1], c[2], c[3]);
    default: return NSStringWithFormat("UIPatternColor %@", patternImage_);
    }
}

}  // namespace tessel

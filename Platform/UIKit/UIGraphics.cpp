/*
 * Keeps a per-thread stack of drawing contexts, whose top is the current context. Pushed contexts
 * are retained, and image contexts are created owned; each is released when popped or when the
 * thread's stack is destroyed. Only an image context on top can be turned into an image or ended.
 */
#include "UIKit/UIGraphics.h"

#include <cmath>
#include <vector>

#include "Dispatch/DispatchKeptPerThread.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// imageContext marks the bitmaps made by UIGraphicsBeginImageContextWithOptions; scale is the
// scale that the image taken from one reports.
struct Entry {
    CGContextRef context;
    bool imageContext;
    CGFloat scale;
};

struct Stack : std::vector<Entry> {
    ~Stack()
    {
        for (Entry& e : *this) CGContextRelease(e.context);
    }
};

Stack& stack()
{
    // Per thread: a queue drawing an image must not see the main thread's view context.
    return keptPerThread<Stack>();
}

}  // namespace

CGContextRef UIGraphicsGetCurrentContext()
{
    return stack().empty() ? nullptr : stack().back().context;
}

void UIGraphicsPushContext(CGContextRef context)
{
    if (!context) return;
    stack().push_back({CGContextRetain(context), false, 1});
}

void UIGraphicsPopContext()
{
    if (stack().empty()) return;
    CGContextRelease(stack().back().context);
    stack().pop_back();
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, CGFloat scale)
{
    // A non-positive scale means the screen scale. Pixel sizes round up, so 10.2 points at scale 2
    // gives 21 pixels. A zero, negative or NaN size makes no context.
    if (scale <= 0) scale = PlatformSettings::screenScale();
    size_t w = size_t(std::ceil(size.width * scale)), h = size_t(std::ceil(size.height * scale));
    if (!(size.width > 0) || !(size.height > 0) || w == 0 || h == 0) return;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, w, h, 8, 0, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    if (!context) return;
    // Points, top-left origin; shadows measured the same way, positive heights going down.
    CGContextTranslateCTM(context, 0, CGFloat(h));
    // After the translate, the scale maps point (x, y) to pixel (s·x, h − s·y). At scale 2 and 20
    // pixels high, point (0, 0) lands on pixel row 20, which is the top of the bitmap's y-up
    // space.
    CGContextScaleCTM(context, scale, -scale);
    CGContextSetShadowBaseSpace(context, scale, true);
    stack().push_back({context, true, scale});
}

void UIGraphicsBeginImageContext(CGSize size)
{
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext()
{
    if (stack().empty() || !stack().back().imageContext) return nullptr;
    CGImageRef image = CGBitmapContextCreateImage(stack().back().context);
    std::shared_ptr<UIImage> result = UIImage::imageWithCGImage(image, stack().back().scale, UIImageOrientationUp);
    CGImageRelease(image);
    return result;
}

void UIGraphicsEndImageContext()
{
    if (!stack().empty() && stack().back().imageContext) UIGraphicsPopContext();
}

void UIRectFill(CGRect rect)
{
    CGContextFillRect(UIGraphicsGetCurrentContext(), rect);
}

}  // namespace tessel

/*
 * Measures and draws strings by building a UITextLayout for each call, so measuring and drawing
 * lay out text the same way.
 */
#include "UIKit/UIStringDrawing.h"

#include <cfloat>

#include "UIKit/UIGraphics.h"
#include "UIKit/UITextLayout.h"

namespace tessel {

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font)
{
    // A limit of 1 line in an unbounded size, with clipping, gives the width of the first line
    // alone.
    return UITextLayout(text, font, CGSizeMake(FLT_MAX, FLT_MAX), 1, NSLineBreakByClipping, NSTextAlignmentLeft).size();
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedSize,
                    NSLineBreakMode lineBreakMode)
{
    // A line limit of 0 leaves the height to bound the number of lines.
    return UITextLayout(text, font, constrainedSize, 0, lineBreakMode, NSTextAlignmentLeft).size();
}

CGSize drawInRect(const std::string& text, CGRect rect, const std::shared_ptr<UIFont>& font,
                  NSLineBreakMode lineBreakMode, NSTextAlignment alignment)
{
    // Standardising turns a rectangle with negative width or height into one with a positive size,
    // so it can lay out and draw.
    rect = CGRectStandardize(rect);
    UITextLayout layout(text, font, rect.size, 0, lineBreakMode, alignment);
    layout.draw(UIGraphicsGetCurrentContext(), rect.origin, nullptr);
    return layout.size();
}

}  // namespace tessel

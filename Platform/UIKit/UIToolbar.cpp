/*
 * Lays out and draws a bar of item views. setItems swaps which item views are subviews and asks
 * for layout. layoutSubviews places the views left to right inside edge margins, with a fixed gap
 * between views, and spreads the leftover width evenly over the flexible spaces. drawRect fills
 * the bar in a grey chosen by style and translucency.
 */
#include "UIKit/UIToolbar.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

namespace tessel {

namespace {
// Left empty at both ends of the bar.
constexpr CGFloat kEdgeMargin = 6;
// Put only between two views that are shown, never next to a flexible space alone.
constexpr CGFloat kItemSpacing = 8;
}  // namespace

bool UIToolbar::initWithFrame(CGRect frame)
{
    if (!UIView::initWithFrame(frame)) return false;
    // A resize redraws the fill over the new bounds; non-opaque lets a translucent fill show what
    // is behind it.
    setContentMode(UIViewContentModeRedraw);
    setOpaque(false);
    return true;
}

void UIToolbar::setBarStyle(UIBarStyle style)
{
    barStyle_ = style;
    // Switching later to another style leaves translucent on.
    if (style == UIBarStyleBlackTranslucent) translucent_ = true;
    setNeedsDisplay();
}

void UIToolbar::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    setNeedsDisplay();
}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items)
{
    for (const auto& item : items_)
        if (auto view = item->itemView(); view && view->superview().get() == this) view->removeFromSuperview();
    items_ = std::move(items);
    for (const auto& item : items_)
        if (auto view = item->itemView()) addSubview(view);
    setNeedsLayout();
}

void UIToolbar::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    CGFloat fixed = 0;
    int flexible = 0, shown = 0;
    for (const auto& item : items_) {
        if (item->isFlexibleSpace()) {
            ++flexible;
        } else if (auto view = item->itemView()) {
            fixed += view->frame().size.width;
            // Items that are neither flexible nor have a view take no width and no gap.
            ++shown;
        }
    }
    const CGFloat spacing = shown > 1 ? kItemSpacing * CGFloat(shown - 1) : 0;
    // Width 320 with views of 60 and 40 and one flexible space: free = 320 - 12 - 100 - 8 = 200.
    // For [A, flex, B], A sits at 6, B at 274, and B ends at 314, leaving the 6 margin.
    const CGFloat free = std::max<CGFloat>(0, b.size.width - 2 * kEdgeMargin - fixed - spacing);
    const CGFloat share = flexible > 0 ? free / CGFloat(flexible) : 0;
    CGFloat x = b.origin.x + kEdgeMargin;
    bool first = true;
    for (const auto& item : items_) {
        if (item->isFlexibleSpace()) {
            x += share;
            continue;
        }
        auto view = item->itemView();
        if (!view) continue;
        if (!first) x += kItemSpacing;
        first = false;
        const CGSize size = view->frame().size;
        // Widths and heights are kept; only the origin changes, centred vertically.
        view->setFrame(CGRectMake(x, b.origin.y + (b.size.height - size.height) / 2, size.width, size.height));
        x += size.width;
    }
}

void UIToolbar::drawRect(CGRect rect)
{
    UIView::drawRect(rect);
    const CGRect b = bounds();
    // Any style other than the default draws black.
    const bool black = barStyle_ != UIBarStyleDefault;
    // A translucent bar draws both the fill and the hairline at alpha 0.7.
    const CGFloat alpha = translucent_ ? 0.7f : 1;
    (black ? UIColor::colorWithWhite(0.08f, alpha) : UIColor::colorWithWhite(0.78f, alpha))->setFill();
    UIRectFill(b);
    // A hairline along the top edge sets the bar off from what is above it.
    (black ? UIColor::colorWithWhite(0.35f, alpha) : UIColor::colorWithWhite(0.6f, alpha))->setFill();
    UIRectFill(CGRectMake(b.origin.x, b.origin.y, b.size.width, 1));
}

}  // namespace tessel

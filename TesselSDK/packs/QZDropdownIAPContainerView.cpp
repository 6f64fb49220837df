/*
 * Hosts the store list's table and paints what lies behind it: white with a vertical shade, above
 * the shared lip. layoutSubviews and drawRect compute the same rectangle, the bounds less
 * kLipHeight, so the table never covers the lip. setTableView swaps the table in and asks for
 * layout.
 */
#include "TesselSDK/packs/QZDropdownIAPContainerView.h"

#include "TesselSDK/packs/QZDrawIAPContainerLip.h"

#include "TesselSDKFoundation/QZDrawing.h"

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGradient.h"
#include "UIKit/UIGraphics.h"

#include <algorithm>

namespace tessel {

namespace {
// These are the stops for the four shade colours. The shade stays clear down to 60% of the height,
// reaches 10% black at 98% and 25% at the very bottom, so the darkening sits in the last stretch.
const CGFloat kShadeLocations[] = {0, 0.6f, 0.98f, 1.0f};
}  // namespace

void QZDropdownIAPContainerView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    setContentMode(UIViewContentModeRedraw);
}

void QZDropdownIAPContainerView::setTableView(std::shared_ptr<UITableView> tableView)
{
    // The previous table is detached first, so replacing or clearing it never leaves two tables in
    // the view.
    if (tableView_) tableView_->removeFromSuperview();
    tableView_ = std::move(tableView);
    // A nil table leaves the view empty, and no layout is requested.
    if (!tableView_) return;
    addSubview(tableView_);
    setNeedsLayout();
}

void QZDropdownIAPContainerView::layoutSubviews()
{
    QZView::layoutSubviews();
    if (!tableView_) return;
    CGRect b = bounds();
    // The table fills the bounds less the lip, clamped at zero when the view is shorter than the
    // lip.
    tableView_->setFrame(
        CGRectMake(b.origin.x, b.origin.y, b.size.width, std::max(CGFloat(0), b.size.height - kLipHeight)));
}

void QZDropdownIAPContainerView::drawRect(CGRect)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect b = bounds();
    const CGRect table =
        CGRectMake(b.origin.x, b.origin.y, b.size.width, std::max(CGFloat(0), b.size.height - kLipHeight));
    UIColor::whiteColor()->setFill();
    CGContextFillRect(context, table);
    CGGradientRef shade =
        QZCreateGradientWithColorsAtLocations({UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0),
                                               UIColor::colorWithWhite(0, 0.1f), UIColor::colorWithWhite(0, 0.25f)},
                                              kShadeLocations);
    // The gradient covers the whole table rectangle, on top of the white fill.
    QZDrawLinearGradientInRect(shade, table, QZLinearGradientDirectionVertical);
    CGGradientRelease(shade);
    QZDrawIAPContainerLip(b, kLipHeight);
}

}  // namespace tessel

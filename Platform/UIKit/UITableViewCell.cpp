/*
 * Builds a table row from a content view holding an image view, a text label and, in the subtitle
 * style only, a detail label, plus optional background, selected background and accessory views.
 * The background setters keep the two backgrounds at the back of the subview stack. Changes to
 * highlighted, selected, selection style or selected background all go through showSelection,
 * which shows the selected background and highlights the content and accessory subtrees while
 * either flag is set. layoutSubviews pins the accessory to the right edge, narrows the content
 * view to the room left, and places the image and labels inside it.
 */
#include "UIKit/UITableViewCell.h"

#include "UIKit/UIControl.h"

#include <algorithm>

namespace tessel {

namespace {

constexpr CGFloat kMargin = 10;

// Highlights what has a highlighted state: image views, labels, controls.
void highlightTree(UIView& view, bool highlighted)
{
    for (const auto& sub : view.subviews()) {
        if (auto image = std::dynamic_pointer_cast<UIImageView>(sub))
            image->setHighlighted(highlighted);
        else if (auto label = std::dynamic_pointer_cast<UILabel>(sub))
            label->setHighlighted(highlighted);
        else if (auto control = std::dynamic_pointer_cast<UIControl>(sub))
            control->setHighlighted(highlighted);
        // Recurses into every subview, matched or not, so a label nested inside a control or a
        // plain container is highlighted too.
        highlightTree(*sub, highlighted);
    }
}

}  // namespace

bool UITableViewCell::initWithFrame(CGRect frame)
{
    // initWithStyle gives the cell a 320 x 44 frame; the caller's frame replaces it only after
    // that succeeds.
    if (!initWithStyle(UITableViewCellStyleDefault, "")) return false;
    setFrame(frame);
    return true;
}

bool UITableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier)
{
    if (!UIView::initWithFrame(CGRectMake(0, 0, 320, 44))) return false;
    style_ = style;
    reuseIdentifier_ = reuseIdentifier;
    setBackgroundColor(UIColor::whiteColor());
    // The content view starts filling the cell and stretches with it; layoutSubviews narrows it
    // when an accessory is present.
    contentView_ = UIView::viewWithFrame(bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    imageView_ = UIView::viewWithFrame<UIImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = UIView::viewWithFrame<UILabel>();
    textLabel_->setBackgroundColor(UIColor::clearColor());
    textLabel_->setFont(UIFont::boldSystemFontOfSize(18));
    textLabel_->setHighlightedTextColor(UIColor::whiteColor());
    contentView_->addSubview(textLabel_);
    // Only the subtitle style creates the detail label, so otherwise it stays null and
    // layoutSubviews takes the single-label path.
    if (style == UITableViewCellStyleSubtitle) {
        detailTextLabel_ = UIView::viewWithFrame<UILabel>();
        detailTextLabel_->setBackgroundColor(UIColor::clearColor());
        detailTextLabel_->setFont(UIFont::systemFontOfSize(14));
        detailTextLabel_->setTextColor(UIColor::grayColor());
        detailTextLabel_->setHighlightedTextColor(UIColor::whiteColor());
        contentView_->addSubview(detailTextLabel_);
    }
    return true;
}

// Back to front: background, selected background, content (and accessory).
void UITableViewCell::stackBackgrounds()
{
    // The index counts only views present: a lone selected background goes to 0, and with both the
    // background is at 0 and the selected one at 1, beneath the content view.
    NSInteger index = 0;
    for (const auto& view : {backgroundView_, selectedBackgroundView_}) {
        if (!view) continue;
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        insertSubviewAtIndex(view, index++);
    }
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view)
{
    // The old view is detached only when replaced by a different one, so setting the same view
    // again just re-inserts it.
    if (backgroundView_ && backgroundView_ != view) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    stackBackgrounds();
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view)
{
    if (selectedBackgroundView_ && selectedBackgroundView_ != view) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    stackBackgrounds();
    // A newly set selected background must be hidden or shown at once to match the current state.
    showSelection();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view)
{
    if (accessoryView_ && accessoryView_ != view) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    // Added to the cell itself rather than the content view, so it sits beside the content and is
    // positioned in layoutSubviews.
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style)
{
    selectionStyle_ = style;
    showSelection();
}

void UITableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    showSelection();
}

void UITableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    showSelection();
}

void UITableViewCell::showSelection()
{
    // A cell that shows no selection leaves its content's highlights to its owner, which may light
    // them for reasons of its own (a conveyor cell while it is the strip's chosen one).
    if (selectionStyle_ == UITableViewCellSelectionStyleNone) {
        if (selectedBackgroundView_) selectedBackgroundView_->setHidden(true);
        return;
    }
    // Highlighted or selected alone is enough: a selected row stays lit after the highlight ends.
    bool shown = highlighted_ || selected_;
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!shown);
    highlightTree(*contentView_, shown);
    if (accessoryView_) highlightTree(*accessoryView_, shown);
}

void UITableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

void UITableViewCell::layoutSubviews()
{
    CGRect b = bounds();
    CGFloat contentWidth = b.size.width;
    if (accessoryView_) {
        CGSize a = accessoryView_->frame().size;
        accessoryView_->setFrame(
            CGRectMake(b.size.width - kMargin - a.width, (b.size.height - a.height) / 2, a.width, a.height));
        // With width 320 and a 24-wide accessory, the accessory's x is 320 - 10 - 24 = 286 and the
        // content width 320 - 24 - 20 = 276.
        contentWidth = std::max(CGFloat(0), b.size.width - a.width - 2 * kMargin);
    }
    contentView_->setFrame(CGRectMake(0, 0, contentWidth, b.size.height));

    CGFloat x = kMargin;
    if (imageView_->image()) {
        CGSize s = imageView_->image()->size();
        imageView_->setFrame(CGRectMake(kMargin, (b.size.height - s.height) / 2, s.width, s.height));
        x += s.width + kMargin;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    // With a 30-wide image, x is 10 + 30 + 10 = 50, and the label width is 276 - 50 - 10 = 216.
    CGFloat width = std::max(CGFloat(0), contentWidth - x - kMargin);
    if (!detailTextLabel_) {
        textLabel_->setFrame(CGRectMake(x, 0, width, b.size.height));
        return;
    }
    CGFloat textHeight = textLabel_->sizeThatFits(CGSizeMake(width, 0)).height;
    CGFloat detailHeight = detailTextLabel_->sizeThatFits(CGSizeMake(width, 0)).height;
    // Centres the two labels as a block: height 44, text 22 and detail 17 give top (44 - 39) / 2 =
    // 2.5.
    CGFloat top = (b.size.height - textHeight - detailHeight) / 2;
    textLabel_->setFrame(CGRectMake(x, top, width, textHeight));
    detailTextLabel_->setFrame(CGRectMake(x, top + textHeight, width, detailHeight));
}

}  // namespace tessel

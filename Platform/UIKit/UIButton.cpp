/*
 * Keeps one look per control state (image, background image, title and two colours) and mirrors
 * the current state's look into three subviews: a background image view, an image view and a title
 * label. Every setter, and every change of enabled, highlighted or selected, calls show, which
 * pushes the looked-up values into the subviews and asks for layout; layoutSubviews then places
 * them.
 */
#include "UIKit/UIButton.h"

#include <algorithm>
#include <cmath>

namespace tessel {

// The type is not used: every button is the custom kind, made with a zero frame and sized later.
std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType)
{
    return UIView::viewWithFrame<UIButton>(CGRectZero);
}

bool UIButton::initWithFrame(CGRect frame)
{
    if (!UIControl::initWithFrame(frame)) return false;
    // show dereferences all three subviews, so they are made before show first runs; the
    // background view is added first so the others draw above it.
    backgroundView_ = UIView::viewWithFrame<UIImageView>();
    addSubview(backgroundView_);
    imageView_ = UIView::viewWithFrame<UIImageView>();
    imageView_->setContentMode(UIViewContentModeCenter);
    addSubview(imageView_);
    titleLabel_ = UIView::viewWithFrame<UILabel>();
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
    // Seeding the normal look makes white the fallback title colour for every state.
    looks_[UIControlStateNormal].titleColor = UIColor::whiteColor();
    show();
    return true;
}

template <class T>
T UIButton::lookup(UIControlState state, T Look::*member) const
{
    auto it = looks_.find(state);
    // A member counts as set when non-null or, for the title, engaged, so an empty string does not
    // fall back. States match as whole keys: with highlighted and selected both on (key 5), a look
    // set only for highlighted (key 1) is skipped and the normal one answers.
    if (it != looks_.end() && it->second.*member) return it->second.*member;
    it = looks_.find(UIControlStateNormal);
    return it != looks_.end() ? it->second.*member : T{};
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state)
{
    looks_[state].image = std::move(image);
    show();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const
{
    return lookup(state, &Look::image);
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state)
{
    looks_[state].backgroundImage = std::move(image);
    show();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const
{
    return lookup(state, &Look::backgroundImage);
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state)
{
    looks_[state].title = std::move(title);
    show();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const
{
    return lookup(state, &Look::title);
}

void UIButton::setTitleColor(std::shared_ptr<UIColor> color, UIControlState state)
{
    looks_[state].titleColor = std::move(color);
    show();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(UIControlState state) const
{
    return lookup(state, &Look::titleColor);
}

void UIButton::setTitleShadowColor(std::shared_ptr<UIColor> color, UIControlState state)
{
    looks_[state].titleShadowColor = std::move(color);
    show();
}

std::shared_ptr<UIColor> UIButton::titleShadowColorForState(UIControlState state) const
{
    return lookup(state, &Look::titleShadowColor);
}

void UIButton::setEnabled(bool enabled)
{
    UIControl::setEnabled(enabled);
    show();
}

void UIButton::setHighlighted(bool highlighted)
{
    UIControl::setHighlighted(highlighted);
    show();
}

void UIButton::setSelected(bool selected)
{
    UIControl::setSelected(selected);
    show();
}

void UIButton::show()
{
    backgroundView_->setImage(currentBackgroundImage());
    backgroundView_->setHidden(!backgroundView_->image());
    imageView_->setImage(currentImage());
    imageView_->setHidden(!imageView_->image());
    auto title = currentTitle();
    titleLabel_->setText(title.value_or(""));
    // A hidden title is sized as zero by sizeThatFits and layoutSubviews.
    titleLabel_->setHidden(!title || title->empty());
    // A null colour leaves the label's previous colour in place.
    if (auto color = currentTitleColor()) titleLabel_->setTextColor(color);
    // A button given no title shadow leaves the label's own alone (owners may style it directly).
    const bool hasShadows = std::any_of(looks_.begin(), looks_.end(),
                                        [](const auto& look) { return look.second.titleShadowColor != nullptr; });
    // Once any state has a shadow colour, the current lookup is applied even when null, clearing
    // the shadow for states with none.
    if (hasShadows) titleLabel_->setShadowColor(currentTitleShadowColor());
    setNeedsLayout();
}

CGSize UIButton::sizeThatFits(CGSize size) const
{
    CGSize image = imageView_->image() ? imageView_->image()->size() : CGSizeZero;
    CGSize title = titleLabel_->isHidden() ? CGSizeZero : titleLabel_->sizeThatFits(size);
    // Example: a 20x20 image and a 60x18 title give 80x20, and a 100x44 background image then
    // raises it to 100x44.
    CGSize content = CGSizeMake(image.width + title.width, std::max(image.height, title.height));
    if (auto background = currentBackgroundImage()) {
        content.width = std::max(content.width, background->size().width);
        content.height = std::max(content.height, background->size().height);
    }
    return content;
}

void UIButton::layoutSubviews()
{
    CGRect b = bounds();
    backgroundView_->setFrame(b);
    CGSize image = imageView_->image() ? imageView_->image()->size() : CGSizeZero;
    CGSize title = titleLabel_->isHidden() ? CGSizeZero : titleLabel_->sizeThatFits(b.size);
    // The title is squeezed to what the image leaves, never below 0: a 100-wide bounds with a
    // 20-wide image caps a 90-wide title at 80.
    title.width = std::min(title.width, std::max(CGFloat(0), b.size.width - image.width));
    // Image and title are centred as one block on whole points: bounds 100x44, image 20x20 and
    // title 40x18 give x 20, the image at (20, 12) and the title at (40, 13).
    CGFloat x = std::round((b.size.width - image.width - title.width) / 2);
    imageView_->setFrame(CGRectMake(x, std::round((b.size.height - image.height) / 2), image.width, image.height));
    titleLabel_->setFrame(
        CGRectMake(x + image.width, std::round((b.size.height - title.height) / 2), title.width, title.height));
}

}  // namespace tessel

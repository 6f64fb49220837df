/*
 * Builds the view a bar shows for an item and forwards its taps and enabled state. Done and titled
 * items get a custom-type button sized to its bold title; its touch-up-inside reaches
 * buttonPressed and then the item's stored action. A custom view replaces that button in itemView,
 * and a flexible space has neither. The init methods and the setters that change the view or the
 * flag end in applyEnabled, so the flag is reapplied to whichever view is current.
 */
#include "UIKit/UIBarButtonItem.h"

#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace tessel {

namespace {
constexpr CGFloat kButtonHeight = 30;
constexpr CGFloat kTitlePadding = 12;
constexpr CGFloat kDoneFontSize = 13;
constexpr CGFloat kTitledFontSize = 12;
constexpr CGFloat kBorderCornerRadius = 5;
}  // namespace

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::makeWithCustomView(std::shared_ptr<UIView> view)
{
    return NSObject::create<UIBarButtonItem>(&UIBarButtonItem::initWithCustomView, std::move(view));
}

bool UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view)
{
    setCustomView(std::move(view));
    return true;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::makeWithBarButtonSystemItem(UIBarButtonSystemItem item)
{
    return NSObject::create<UIBarButtonItem>(&UIBarButtonItem::initWithBarButtonSystemItem, item);
}

bool UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem item)
{
    // Only Done and the flexible space are built; any other system item fails the init.
    if (item != UIBarButtonSystemItemDone && item != UIBarButtonSystemItemFlexibleSpace) return false;
    systemItem_ = item;
    // The flexible space gets no button, so its itemView is null and applyEnabled returns early
    // for it.
    if (item == UIBarButtonSystemItemDone) makeTitledButton("Done", kDoneFontSize);
    applyEnabled();
    return true;
}

bool UIBarButtonItem::initWithTitle(std::string title, UIBarButtonItemStyle style)
{
    title_ = std::move(title);
    style_ = style;
    makeTitledButton(title_, kTitledFontSize);
    // Disabled titles show as white at 35% alpha. This is set only for titled items, not for Done.
    button_->setTitleColor(UIColor::colorWithWhite(1, 0.35f), UIControlStateDisabled);
    if (style == UIBarButtonItemStyleBordered) {
        // The platform's bordered item: a faint rounded plate with a light rim.
        const std::shared_ptr<CALayer>& layer = button_->layer();
        layer->setCornerRadius(kBorderCornerRadius);
        layer->setBorderWidth(1);
        layer->setBorderColor(UIColor::colorWithWhite(1, 0.45f)->CGColor());
        button_->setBackgroundColor(UIColor::colorWithWhite(1, 0.12f));
    }
    applyEnabled();
    return true;
}

void UIBarButtonItem::makeTitledButton(const std::string& title, CGFloat fontSize)
{
    button_ = UIButton::buttonWithType(UIButtonTypeCustom);
    button_->setTitle(title, UIControlStateNormal);
    button_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(fontSize));
    // Measured against a 1000-wide, 30-high box, so the width is the title's single-line width.
    // For example, a title 40 wide gives a 64 x 30 button, with 12 of padding on each side.
    CGSize size = button_->titleLabel()->sizeThatFits(CGSizeMake(1000, kButtonHeight));
    button_->setFrame(CGRectMake(0, 0, size.width + 2 * kTitlePadding, kButtonHeight));
    button_->addTarget(self<UIBarButtonItem>(), &UIBarButtonItem::buttonPressed, UIControlEventTouchUpInside);
}

std::shared_ptr<UIView> UIBarButtonItem::itemView() const
{
    // A custom view wins over the button. A Done or titled item later given a custom view shows
    // that view, while button_ stays stored but unshown.
    if (customView_) return customView_;
    return button_;
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view)
{
    customView_ = std::move(view);
    applyEnabled();
}

void UIBarButtonItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    applyEnabled();
}

void UIBarButtonItem::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state, UIBarMetrics)
{
    // The image is stored per state even for items without a button, such as custom views and
    // flexible spaces. The metrics argument is ignored, so backgroundImageForState returns the
    // image for any metrics value.
    backgroundImages_[state] = image;
    if (button_) button_->setBackgroundImage(std::move(image), state);
}

std::shared_ptr<UIImage> UIBarButtonItem::backgroundImageForState(UIControlState state, UIBarMetrics) const
{
    auto found = backgroundImages_.find(state);
    return found == backgroundImages_.end() ? nullptr : found->second;
}

void UIBarButtonItem::buttonPressed(UIButton*)
{
    // Without an action, for example a Done item made without a target, a tap does nothing. The
    // sender passed on is the item, not the button.
    if (action_) action_->send(this, nullptr);
}

void UIBarButtonItem::applyEnabled()
{
    auto view = itemView();
    if (!view) return;
    // For example, a disabled Done button gets setEnabled(false), while a plain custom view gets
    // setUserInteractionEnabled(false) instead.
    if (auto* control = dynamic_cast<UIControl*>(view.get()))
        control->setEnabled(enabled_);
    else
        view->setUserInteractionEnabled(enabled_);
}

}  // namespace tessel

/*
 * Builds the editor's bar buttons: a stretchable background image picked by style, a centred
 * camera icon for one style only, and a centred title label coloured from the theme. The style
 * indexes a table of looks that gives the image's base name, its end caps and the title's colour
 * set. The width follows the title with a floor per style, and layout shifts the background and
 * title outwards on newer system versions. Highlight and disabled-state display are mirrored onto
 * the subviews by hand.
 */
#include "TesselSDK/shell/QZNavigationItemButton.h"

#include "Foundation/NSFoundationVersion.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UIStringDrawing.h"

#include <algorithm>
#include <array>

namespace tessel {

namespace {

// The height for every style; only the width is fitted to the title.
constexpr CGFloat kHeight = 30;
constexpr CGFloat kMinimumWidth = 56;
constexpr CGFloat kGalleryCameraWidth = 44;
// This is added to the title's measured width in sizeThatFits.
constexpr CGFloat kTitlePadding = 16;
constexpr CGFloat kBackgroundShift = 10;
// The back style moves its title right by this many points, and narrows it by the same amount, to
// clear the arrow end of its background.
constexpr CGFloat kBackArrowRoom = 5;
// A button showing its disabled state: its background and title faded over the bar.
constexpr CGFloat kDisabledAlpha = 0.4f;

// Chooses which theme colour set the title label gets; None keeps the label's own defaults.
enum class TitleColours { Apply, Cancel, None };

// One style's look: the background image's base name, its unstretched left and right caps, and the
// title's colour set.
struct StyleLook {
    const char* image;
    CGFloat leftCap, rightCap;
    TitleColours colours;
};

// The table is indexed by the style's value, so its order must match the style enumeration.
constexpr std::array<StyleLook, 7> kLooks{{
    {"apply", 10, 10, TitleColours::Apply},
    {"cancel", 10, 10, TitleColours::Cancel},
    {"cancel", 10, 10, TitleColours::Apply},
    {"backButton", 14, 10, TitleColours::Cancel},
    {"cameraCancelButton", 15, 15, TitleColours::Apply},
    {"cameraCancelButtonNoRim", 15, 15, TitleColours::Apply},
    {"apply", 10, 10, TitleColours::None},
}};

const StyleLook* lookOf(QZNavigationItemButtonStyle style)
{
    // A style past the table's end has no look, which means no images and no title colours.
    return style < kLooks.size() ? &kLooks[style] : nullptr;
}

std::shared_ptr<UIImage> stretchable(QZNavigationItemButtonStyle style, const char* suffix)
{
    const StyleLook* look = lookOf(style);
    if (!look) return nullptr;
    // There are caps only at the left and right, so the image stretches horizontally. For example,
    // base "backButton" with suffix "-active" loads "backButton-active.png" with caps of 14 and
    // 10.
    return QZSDKResources::stretchableImageNamed(std::string(look->image) + suffix + ".png",
                                                 UIEdgeInsetsMake(0, look->leftCap, 0, look->rightCap));
}

std::shared_ptr<UIColor> colour(const char* key)
{
    return QZPhotoEditorCustomization::colorOptionValueForKey(key);
}

}  // namespace

std::shared_ptr<QZNavigationItemButton> QZNavigationItemButton::buttonWithTitle(const std::string& title,
                                                                                QZNavigationItemButtonStyle style)
{
    // The button starts at the minimum size of 56 x 30. setStyle loads the images, which
    // initWithFrame does not, and setTitle then fits the width to the title.
    auto button = NSObject::create<QZNavigationItemButton>(
        [&](QZNavigationItemButton& b) { return b.initWithFrame(CGRectMake(0, 0, kMinimumWidth, kHeight), style); });
    button->setStyle(style);
    button->setTitle(title);
    return button;
}

bool QZNavigationItemButton::initWithFrame(CGRect frame, QZNavigationItemButtonStyle style)
{
    if (!UIControl::initWithFrame(frame)) return false;
    style_ = style;
    setOpaque(false);
    setBackgroundColor(nullptr);

    imageView_ = UIView::viewWithFrame<UIImageView>(bounds());
    imageView_->setContentMode(UIViewContentModeScaleToFill);
    addSubview(imageView_);
    // The icon view is only made here, so a later setStyle neither adds nor removes it.
    if (style == QZNavigationItemButtonStyleGalleryCamera) {
        iconView_ = UIView::viewWithFrame<UIImageView>(bounds());
        iconView_->setContentMode(UIViewContentModeCenter);
        iconView_->setImage(QZSDKResources::imageNamed("galleryCameraIcon.png"));
        addSubview(iconView_);
    }

    // The label is added after the image views, so the title is drawn above the background and the
    // icon.
    auto label = UIView::viewWithFrame<UILabel>(bounds());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::boldSystemFontOfSize(12));
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Apply and Cancel looks take the matching theme keys for normal, shadow and highlighted text.
    if (const StyleLook* look = lookOf(style); look && look->colours != TitleColours::None) {
        const bool apply = look->colours == TitleColours::Apply;
        label->setTextColor(
            colour(apply ? "editor.applyButtonDefaultTextColor" : "editor.cancelButtonDefaultTextColor"));
        label->setShadowColor(
            colour(apply ? "editor.applyButtonDefaultTextShadowColor" : "editor.cancelButtonDefaultTextShadowColor"));
        label->setHighlightedTextColor(
            colour(apply ? "editor.applyButtonHighlightedTextColor" : "editor.cancelButtonHighlightedTextColor"));
    }
    addSubview(label);  // the button's subviews own it
    titleLabel_ = label;
    return true;
}

std::shared_ptr<UIImage> QZNavigationItemButton::defaultImageForStyle(QZNavigationItemButtonStyle style)
{
    return stretchable(style, "");
}

std::shared_ptr<UIImage> QZNavigationItemButton::highlightedImageForStyle(QZNavigationItemButtonStyle style)
{
    return stretchable(style, "-active");
}

void QZNavigationItemButton::setStyle(QZNavigationItemButtonStyle style)
{
    style_ = style;
    // Both images go to one image view, which shows the -active image while highlighted.
    imageView_->setImage(defaultImageForStyle(style));
    imageView_->setHighlightedImage(highlightedImageForStyle(style));
    setNeedsLayout();
}

std::string QZNavigationItemButton::title() const
{
    auto label = titleLabel();
    return label ? label->text() : std::string();
}

void QZNavigationItemButton::setTitle(const std::string& title)
{
    if (auto label = titleLabel()) label->setText(title);
    // The button resizes to the new title and lays out at once, so its frames match before the
    // caller reads them.
    sizeToFit();
    setNeedsLayout();
    layoutIfNeeded();
}

void QZNavigationItemButton::setShowsDisabledState(bool shows)
{
    showsDisabledState_ = shows;
    // The current enabled state is shown again at once.
    showEnabledState();
}

void QZNavigationItemButton::setEnabled(bool enabled)
{
    UIControl::setEnabled(enabled);
    showEnabledState();
}

void QZNavigationItemButton::showEnabledState()
{
    // The alpha is 0.4 only when the button shows its disabled state and is disabled; otherwise it
    // is 1, so re-enabling the button restores full opacity.
    const CGFloat alpha = showsDisabledState_ && !isEnabled() ? kDisabledAlpha : 1;
    const std::shared_ptr<UILabel> label = titleLabel();
    // The icon view is null for the styles without an icon, and it is skipped.
    for (UIView* view : {static_cast<UIView*>(imageView_.get()), static_cast<UIView*>(iconView_.get()),
                         static_cast<UIView*>(label.get())})
        if (view) view->setAlpha(alpha);
}

void QZNavigationItemButton::setHighlighted(bool highlighted)
{
    UIControl::setHighlighted(highlighted);
    // Mirrors the press onto the background's active image and onto the label's highlighted
    // colour.
    imageView_->setHighlighted(highlighted);
    if (auto label = titleLabel()) label->setHighlighted(highlighted);
}

CGSize QZNavigationItemButton::sizeThatFits(CGSize) const
{
    auto label = titleLabel();
    const CGFloat titleWidth = label ? sizeWithFont(label->text(), label->font()).width : 0;
    const CGFloat minimum = style_ == QZNavigationItemButtonStyleGalleryCamera ? kGalleryCameraWidth : kMinimumWidth;
    // The proposed size is ignored. For example, a 30-point title gives max(46, 56) = 56, a
    // 60-point title gives 76, and an empty gallery-camera button gives max(16, 44) = 44; the
    // height is always 30.
    return CGSizeMake(std::max(titleWidth + kTitlePadding, minimum), kHeight);
}

void QZNavigationItemButton::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect frame = bounds();
    // From system version 7 the bar keeps wider margins; the background leans outwards to match,
    // unless the host builds against the older SDK.
    const bool usingOldSDK = QZPhotoEditorCustomization::optionValueForKey("editor.usingIOS6SDK").boolValue();
    if (NSFoundationVersionNumber() > NSFoundationVersionNumber_iOS_6_1 && !usingOldSDK) {
        const bool leansRight =
            style_ == QZNavigationItemButtonStyleApply || style_ == QZNavigationItemButtonStyleRestore;
        // For example, with bounds of 76 x 30, Apply and Restore move to x = 10 and every other
        // style moves to x = -10; the icon and title use the same frame.
        frame = CGRectOffset(frame, leansRight ? kBackgroundShift : -kBackgroundShift, 0);
    }
    imageView_->setFrame(frame);
    if (iconView_) iconView_->setFrame(frame);
    if (auto label = titleLabel()) {
        CGRect titleFrame = frame;
        // The back style then gives the title x = -5 and a width of 71 in that example.
        if (style_ == QZNavigationItemButtonStyleBack) {
            titleFrame.origin.x += kBackArrowRoom;
            titleFrame.size.width -= kBackArrowRoom;
        }
        label->setFrame(titleFrame);
    }
}

}  // namespace tessel

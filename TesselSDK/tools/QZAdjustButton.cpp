/*
 * Builds one segment of the adjust tool's joined button row. Initialisation picks a stretchable
 * background piece from the segment's place in the row, loads the sub-tool's icon from its
 * processor key and, on a pad only, adds a localized title. The setHighlighted and setSelected
 * overrides call the base class first and then updateImageState, so both image views switch to
 * their active images whenever the button is pressed or selected. layoutSubviews only changes the
 * layout on a pad that has a title: it centres icon and title as one group.
 */
#include "TesselSDK/tools/QZAdjustButton.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"

#include <cctype>

namespace tessel {

namespace {

// Width in points of the left and right caps of each background piece; only the part between the
// caps stretches.
constexpr CGFloat kCapWidth = 30;
// Space in points between the icon's right edge and the title's left edge on a pad.
constexpr CGFloat kTitleGap = 10;

bool isPad()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}

// Upper-cases the first character only, e.g. "brightness" becomes "Brightness". The cast to
// unsigned char keeps toupper defined for bytes above 127. An empty key comes back empty.
std::string capitalized(std::string key)
{
    if (!key.empty()) key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    return key;
}

}  // namespace

bool QZAdjustButton::initWithFrame(CGRect frame, const std::string& processorKey, QZAdjustButtonType buttonType)
{
    // If the base init fails, no subviews are built and the factory gets false.
    if (!UIControl::initWithFrame(frame)) return false;
    setBackgroundColor(UIColor::clearColor());

    // The background covers the bounds, and its flexible autoresizing keeps it matched to later
    // frame changes.
    backgroundView_ = UIView::viewWithFrame<UIImageView>(bounds());
    backgroundView_->setImage(backgroundForType(buttonType, false));
    backgroundView_->setHighlightedImage(backgroundForType(buttonType, true));
    backgroundView_->setContentMode(UIViewContentModeScaleToFill);
    backgroundView_->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
    addSubview(backgroundView_);

    // The normal icon is "adj_<key>.png" and the active icon is "adj_<key>-active.png". The icon
    // is sized to its image and centred one point below the middle of the bounds.
    iconView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("adj_" + processorKey + ".png"));
    iconView_->setHighlightedImage(QZSDKResources::imageNamed("adj_" + processorKey + "-active.png"));
    iconView_->sizeToFit();
    iconView_->setCenter(QZCGRectGetCenter(CGRectOffset(bounds(), 0, 1)));
    addSubview(iconView_);

    if (isPad()) {
        titleLabel_ = UIView::viewWithFrame<UILabel>(CGRectZero);
        // The capitalized processor key is the localization key for the title.
        titleLabel_->setText(QZLocalizedString(capitalized(processorKey)));
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        titleLabel_->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
        titleLabel_->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
        titleLabel_->setShadowOffset(CGSizeMake(0, 1));
        titleLabel_->setBackgroundColor(UIColor::clearColor());
        titleLabel_->sizeToFit();
        addSubview(titleLabel_);
    }
    return true;
}

// An unknown type returns null before any resource is looked up, which leaves the background view
// with no image.
std::shared_ptr<UIImage> QZAdjustButton::backgroundForType(QZAdjustButtonType type, bool active)
{
    const char* base;
    switch (type) {
    case QZAdjustButtonTypeLeft: base = "toolMergeButtonLeft"; break;
    case QZAdjustButtonTypeMiddle: base = "toolMergeButtonMiddle"; break;
    case QZAdjustButtonTypeRight: base = "toolMergeButtonRight"; break;
    default: return nullptr;
    }
    return QZSDKResources::stretchableImageNamed(std::string(base) + (active ? "-active.png" : ".png"),
                                                 UIEdgeInsetsMake(0, kCapWidth, 0, kCapWidth));
}

void QZAdjustButton::updateImageState()
{
    // Selection also counts, so a selected segment stays lit after the touch that highlighted it
    // ends.
    const bool lit = isHighlighted() || isSelected();
    // The null checks let this run before initWithFrame has built the views.
    if (backgroundView_) backgroundView_->setHighlighted(lit);
    if (iconView_) iconView_->setHighlighted(lit);
}

void QZAdjustButton::setHighlighted(bool highlighted)
{
    // The base setter runs first so that isHighlighted already returns the new value when
    // updateImageState reads it.
    UIControl::setHighlighted(highlighted);
    updateImageState();
}

void QZAdjustButton::setSelected(bool selected)
{
    UIControl::setSelected(selected);
    updateImageState();
}

void QZAdjustButton::layoutSubviews()
{
    UIControl::layoutSubviews();
    // Without a title (any non-pad device) the icon keeps the centre set in init.
    if (!titleLabel_ || !isPad()) return;
    // Icon and title side by side, centred as a group.
    const CGRect bounds = this->bounds();
    const CGFloat a = iconView_->frame().size.width;
    const CGFloat b = titleLabel_->frame().size.width;
    const CGFloat y = CGRectGetMidY(bounds) + 1;
    // Example: width 100, icon 20, title 40, gap 10. The group is 70 wide, so the margin is 15,
    // iconX is 25 and titleX is 25+10+10+20 = 65. The title then spans 45 to 85, which leaves 15
    // on the right.
    const CGFloat iconX = (bounds.size.width - (a + b + kTitleGap)) * 0.5f + a / 2;
    const CGFloat titleX = iconX + a / 2 + kTitleGap + b / 2;
    iconView_->setCenter(CGPointMake(iconX, y));
    // Half-widths can leave fractional origins after centring; CGRectIntegral snaps each frame to
    // whole points.
    iconView_->setFrame(CGRectIntegral(iconView_->frame()));
    titleLabel_->setCenter(CGPointMake(titleX, y));
    titleLabel_->setFrame(CGRectIntegral(titleLabel_->frame()));
}

}  // namespace tessel

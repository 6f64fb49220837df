/*
 * Builds and lays out a fixed-size about panel. prepareView creates every subview, so it must run
 * before layoutSubviews, which places them in stacked bands: a header with the logo and version, a
 * content band with the about text above the action button, and a bottom band with Done. The
 * action button's tap goes to actionButtonPressed. Done, and the accessibility escape while the
 * view takes touches, report aboutViewDismissed to the weakly held delegate.
 */
#include "TesselSDK/shell/QZAboutView.h"

#include "Foundation/NSString.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include <cmath>

namespace tessel {

namespace {

// The panel's own size, returned by sizeThatFits; at this height the header (88) and content (134)
// bands leave 60 points for the Done band.
constexpr CGFloat kWidth = 284;
constexpr CGFloat kHeight = 282;
constexpr CGFloat kHeaderHeight = 88;
constexpr CGFloat kContentHeight = 134;
// The bottom of the content band that holds the action button, leaving 134 - 58 = 76 points for
// the about text above it.
constexpr CGFloat kActionSliceHeight = 58;
// Both buttons share this size and are centred in their bands: in a 284-wide band each sits 10
// points from the left.
constexpr CGFloat kButtonWidth = 265;
constexpr CGFloat kButtonHeight = 42;
constexpr const char* kVersionNumber = "3.3.11";

// A zero frame is enough here: layoutSubviews later gives the label its size, through sizeToFit or
// setFrame.
std::shared_ptr<UILabel> whiteBoldLabel(CGFloat size)
{
    auto label = UIView::viewWithFrame<UILabel>(CGRectZero);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::boldSystemFontOfSize(size));
    label->setTextColor(UIColor::whiteColor());
    label->setShadowColor(UIColor::blackColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

std::shared_ptr<UIButton> panelButton(const std::string& title, std::shared_ptr<UIColor> shadow, const char* normal,
                                      const char* highlighted)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setShadowColor(std::move(shadow));
    button->titleLabel()->setShadowOffset(CGSizeMake(0, 1));
    button->setTitle(title, UIControlStateNormal);
    // Only the middle of the background stretches to the button's width; 12 points at each side
    // keep their shape.
    UIEdgeInsets caps = UIEdgeInsetsMake(0, 12, 0, 12);
    button->setBackgroundImage(QZSDKResources::stretchableImageNamed(normal, caps), UIControlStateNormal);
    button->setBackgroundImage(QZSDKResources::stretchableImageNamed(highlighted, caps), UIControlStateHighlighted);
    return button;
}

// A rectangle of the size centred in the area, its origin on whole points.
CGRect centredRounded(CGSize size, CGRect area)
{
    // Example: 265 x 42 in the Done band (0, 222, 284, 60) gives x = roundf(9.5) = 10 and y =
    // roundf(222 + 9) = 231.
    return CGRectMake(std::roundf(area.origin.x + (area.size.width - size.width) / 2),
                      std::roundf(area.origin.y + (area.size.height - size.height) / 2), size.width, size.height);
}

}  // namespace

void QZAboutView::prepareView()
{
    QZView::prepareView();
    // layoutSubviews places this 25 points beyond the bounds on every side, so the shadow spreads
    // outside the panel.
    shadowView_ = UIImageView::imageViewWithImage(
        QZSDKResources::stretchableImageNamed("about_shadow.png", UIEdgeInsetsMake(50, 50, 50, 50)));
    shadowView_->setContentMode(UIViewContentModeScaleToFill);
    addSubview(shadowView_);

    backgroundView_ = UIImageView::imageViewWithImage(
        QZSDKResources::stretchableImageNamed("about_backdrop.png", UIEdgeInsetsMake(0, 8, 0, 8)));
    backgroundView_->setContentMode(UIViewContentModeScaleToFill);
    addSubview(backgroundView_);

    logoView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("about_logo.png"));
    logoView_->setContentMode(UIViewContentModeCenter);
    addSubview(logoView_);

    versionLabel_ = whiteBoldLabel(11);
    versionLabel_->setText(versionText());
    addSubview(versionLabel_);

    aboutLabel_ = whiteBoldLabel(14);
    aboutLabel_->setNumberOfLines(0);
    aboutLabel_->setLineBreakMode(NSLineBreakByWordWrapping);
    aboutLabel_->setText(aboutText());
    addSubview(aboutLabel_);

    auto me = self<QZAboutView>();
    actionButton_ =
        panelButton(actionButtonText(), UIColor::blackColor(), "about_blue_button.png", "about_blue_button_active.png");
    // actionButtonPressed is overloaded, so the cast picks the overload that takes the button.
    actionButton_->addTarget(me, static_cast<void (QZAboutView::*)(UIButton*)>(&QZAboutView::actionButtonPressed),
                             UIControlEventTouchUpInside);
    addSubview(actionButton_);

    doneButton_ = panelButton(QZLocalizedString("Done"), UIColor::colorWithWhite(0, 0.4f), "about_grey_button.png",
                              "about_grey_button_active.png");
    doneButton_->addTarget(me, &QZAboutView::doneButtonPressed, UIControlEventTouchUpInside);
    addSubview(doneButton_);
}

std::string QZAboutView::versionText() const
{
    return NSStringWithFormat("%@ %@", QZLocalizedString("Version"), kVersionNumber);
}

void QZAboutView::actionButtonPressed(UIButton*)
{
    // Forwards the tap to the overload that takes no arguments.
    actionButtonPressed();
}

void QZAboutView::doneButtonPressed(UIButton*)
{
    // The delegate is held weakly; once it has gone, Done does nothing.
    if (auto delegate = delegate_.lock()) delegate->aboutViewDismissed(this);
}

bool QZAboutView::accessibilityPerformEscape()
{
    // Returning false leaves the escape unhandled while the panel takes no touches; otherwise it
    // acts as Done.
    if (!isUserInteractionEnabled()) return false;
    doneButtonPressed(nullptr);
    return true;
}

CGSize QZAboutView::sizeThatFits(CGSize) const
{
    return CGSizeMake(kWidth, kHeight);
}

void QZAboutView::layoutSubviews()
{
    QZView::layoutSubviews();
    CGRect b = bounds();
    shadowView_->setFrame(CGRectInset(b, -25, -25));
    backgroundView_->setFrame(b);

    logoView_->sizeToFit();
    versionLabel_->sizeToFit();
    CGFloat logoHeight = logoView_->bounds().size.height, versionHeight = versionLabel_->bounds().size.height;
    // Centres logo and version together in the header: with a 50-point logo and 14-point label,
    // top = 12, the logo's centre lies at 12 + 25 + 4 = 41 and the label's at 12 + 50 + 7 = 69.
    CGFloat top = (kHeaderHeight - (logoHeight + versionHeight)) / 2;
    logoView_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMinY(b) + top + logoHeight / 2 + 4));
    versionLabel_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMinY(b) + top + logoHeight + versionHeight / 2));

    CGRect content = CGRectMake(CGRectGetMinX(b), CGRectGetMinY(b) + kHeaderHeight, b.size.width, kContentHeight);
    CGRect actionSlice, text;
    // The bottom 58 points become the action slice; the 76 above become the text area.
    CGRectDivide(content, &actionSlice, &text, kActionSliceHeight, CGRectMaxYEdge);
    // The text is inset 25 points on each side (234 wide at the panel's width), made integral,
    // then moved 4 points down.
    aboutLabel_->setFrame(CGRectOffset(CGRectIntegral(CGRectInset(text, 25, 0)), 0, 4));
    actionButton_->setFrame(centredRounded(CGSizeMake(kButtonWidth, kButtonHeight), actionSlice));

    CGFloat below = kHeaderHeight + kContentHeight;
    // Whatever height lies below the content band goes to Done: 60 points at the panel's own
    // height.
    CGRect doneArea = CGRectMake(CGRectGetMinX(b), CGRectGetMinY(b) + below, b.size.width, b.size.height - below);
    doneButton_->setFrame(centredRounded(CGSizeMake(kButtonWidth, kButtonHeight), doneArea));
}

}  // namespace tessel

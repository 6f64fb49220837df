/*
 * Builds one caption field of the panel. A stretchable background spans the field. A content view
 * is inset by half the height on each side and holds the label and a tap button. The clear button
 * sits in the right end. setText switches between the faded placeholder with the clear button
 * hidden and the caption with it shown. Taps on the clear button and the tap button go to the
 * weakly held delegate, if there is one.
 */
#include "TesselSDK/tools/meme/QZMemeTextField.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"

namespace tessel {

namespace {

// The 26-point left and right ends of the background image keep their shape while the middle
// stretches.
constexpr UIEdgeInsets kFieldCaps{0, 26, 0, 26};
constexpr CGFloat kClearButtonInset = 10;
constexpr CGFloat kLabelInset = 10;
constexpr CGFloat kLabelFontSize = 14;
constexpr CGFloat kPlaceholderAlpha = 0.8f;

}  // namespace

void QZMemeTextField::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    const CGRect b = bounds();
    const CGFloat w = b.size.width, h = b.size.height;

    auto background =
        UIImageView::imageViewWithImage(QZSDKResources::stretchableImageNamed("memeField.png", kFieldCaps));
    background->setFrame(b);
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    background->setContentMode(UIViewContentModeScaleToFill);
    addSubview(background);

    // Example: a 300×40 field gives a content view of (20,0,260,40), leaving 20-point ends for the
    // rounded caps and the clear button.
    contentView_ = UIView::viewWithFrame<QZView>(CGRectMake(h / 2, 0, w - h, h));
    contentView_->setBackgroundColor(UIColor::clearColor());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    contentView_->setContentMode(UIViewContentModeRedraw);
    addSubview(contentView_);

    clearButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    // For the 300×40 example, the button is centred at (280,20) and is 30 points square.
    clearButton_->setFrame(QZCGRectWithCenterAndSize(CGPointMake(w - h / 2, CGRectGetMidY(b)),
                                                     CGSizeMake(h - kClearButtonInset, h - kClearButtonInset)));
    clearButton_->addTarget(self<QZMemeTextField>(), &QZMemeTextField::clearButtonPressed, UIControlEventTouchUpInside);
    clearButton_->setImage(QZSDKResources::imageNamed("close.png"), UIControlStateNormal);
    clearButton_->setImage(QZSDKResources::imageNamed("close-active.png"), UIControlStateHighlighted);
    // Hidden until setText receives non-empty text.
    clearButton_->setAlpha(0);
    // A flexible left margin keeps the button at the right end as the field widens.
    clearButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    addSubview(clearButton_);

    // The label is added before the tap button, so the tap button lies above it and takes the
    // touches.
    label_ = configLabel(UIView::viewWithFrame<UILabel>(CGRectZero));

    tapButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    // Covers the whole content view, so a tap anywhere but the clear button asks for typing.
    tapButton_->setFrame(contentView_->bounds());
    tapButton_->setBackgroundColor(UIColor::clearColor());
    tapButton_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    tapButton_->addTarget(self<QZMemeTextField>(), &QZMemeTextField::textFieldTouched, UIControlEventTouchUpInside);
    contentView_->addSubview(tapButton_);

    setAutoresizesSubviews(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    setContentMode(UIViewContentModeRedraw);
}

std::shared_ptr<UILabel> QZMemeTextField::configLabel(std::shared_ptr<UILabel> label)
{
    // Reads contentView_, so it can run only after prepareView has made the content view.
    const CGRect content = contentView_->bounds();
    label->setFrame(
        CGRectMake(content.origin.x, content.origin.y, content.size.width - kLabelInset, content.size.height));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->setFont(UIFont::boldSystemFontOfSize(kLabelFontSize));
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
    contentView_->addSubview(label);
    return label;
}

void QZMemeTextField::setTopTextField(bool top)
{
    topTextField_ = top;
    // What the tap target does, for people using a screen reader (and scripts).
    tapButton_->setAccessibilityLabel(top ? "Top caption" : "Bottom caption");
    // Shows the placeholder for the side just set.
    setText("");
}

void QZMemeTextField::setText(const std::string& text)
{
    // The theme may have no colour. The placeholder then gets a null colour, and so does the text.
    std::shared_ptr<UIColor> color = QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor");
    if (text.empty()) {
        label_->setText(QZLocalizedString(topTextField_ ? "Top Line" : "Bottom Line"));
        label_->setTextColor(color ? color->colorWithAlphaComponent(kPlaceholderAlpha) : nullptr);
        clearButton_->setAlpha(0);
    } else {
        label_->setText(text);
        label_->setTextColor(color);
        clearButton_->setAlpha(1);
    }
}

void QZMemeTextField::clearButtonPressed()
{
    // The delegate is called before the placeholder returns, while the label still shows the old
    // caption.
    if (auto d = delegate()) d->memeTextFieldDidClear(this);
    setText("");
}

void QZMemeTextField::textFieldTouched()
{
    // Only forwards the tap; the typing itself starts with the delegate.
    if (auto d = delegate()) d->memeTextFieldDidTap(this);
}

}  // namespace tessel

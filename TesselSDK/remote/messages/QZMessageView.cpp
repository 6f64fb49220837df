/*
 * Builds and shows a message card. The factory picks the card class by the message's layout style,
 * and prepareView loads the banner and makes the banner, button bar, buttons, body and optional
 * ribbon. sizeThatFits and layoutSubviews stack these parts top to bottom. presentInView adds a
 * dimmer to the host and animates the card in; dismiss animates both out and removes them. Either
 * button dismisses the card and cleans up the message's assets, and the action button then hands
 * the message's action to actionBlock_ once. Subclasses supply the body through bodyViewForWidth.
 */
#include "TesselSDK/remote/messages/QZMessageView.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "Foundation/NSLog.h"
#include "QuartzCore/CALayer.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceArchive.h"
#include "TesselSDK/remote/messages/QZMessageText.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"

namespace tessel {

namespace {

// The radius of the card's top corners. It is also the stretch inset of the banner overlay and the
// extra height of the banner container.
constexpr CGFloat kCornerRadius = 11;
constexpr CGFloat kButtonBarHeight = 60;
constexpr CGFloat kButtonInset = 9;
constexpr CGFloat kLabelGap = 5;
constexpr double kAnimationDuration = 0.2;
// The card enters from, and leaves to, 1.2 times its size while fading.
constexpr CGFloat kEntranceScale = 1.2f;
constexpr const char* kFactory = "+[QZMessageView messageViewWithMessage:]";

// The banner as stored; "@2x" in the name gives scale 2. Null when absent, undecodable or larger
// than a downloaded image may be.
std::shared_ptr<UIImage> loadBanner(const std::string& path)
{
    if (path.empty()) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const CGFloat scale = path.find("@2x.") != std::string::npos ? 2 : 1;
    return UIImage::imageWithData(bytes, scale, QZContentPackResourceArchive::kMaximumImagePixels);
}

std::shared_ptr<QZMessageView> makeCard(const std::string& layoutStyle)
{
    // Built once. An unknown or empty layout style finds nothing, and the factory logs and returns
    // null.
    static const std::map<std::string, std::function<std::shared_ptr<QZMessageView>()>> styles = {
        {"overlay", [] { return UIView::viewWithFrame<QZOverlayMessageView>(CGRectZero); }},
        {"solidBody", [] { return UIView::viewWithFrame<QZSolidBodyMessageView>(CGRectZero); }},
    };
    auto style = styles.find(layoutStyle);
    return style == styles.end() ? nullptr : style->second();
}

std::string textOf(const std::shared_ptr<QZMessageText>& text)
{
    // A missing text gives an empty title; a present one goes through QZLocalizedString.
    return text ? QZLocalizedString(text->text()) : std::string();
}

}  // namespace

std::shared_ptr<QZMessageView> QZMessageView::messageViewWithMessage(const std::shared_ptr<QZMessage>& message)
{
    std::shared_ptr<QZMessageView> card = message ? makeCard(message->layoutStyle()) : nullptr;
    if (!card) {
        NSLog("%s %@", kFactory, "expected non-nil message class");
        return nullptr;
    }
    if (!card->prepareView(message)) {
        // A zero-width card would leave its dimmer over the editor with no button to take it away.
        NSLog("%s %@", kFactory,
              NSStringWithFormat("the banner of message %@ does not load: no card", message->identifier()));
        return nullptr;
    }
    return card;
}

bool QZMessageView::prepareView(const std::shared_ptr<QZMessage>& message)
{
    // Nothing is set on the card before the banner loads, so a failed banner leaves the card
    // untouched.
    auto banner = loadBanner(message->bannerImagePath());
    if (!banner) return false;
    message_ = message;
    identifier_ = message->identifier();
    action_ = message->action();
    setBackgroundColor(UIColor::clearColor());
    // The banner's own size fixes the card's width; nothing scales it to the host.
    const CGSize size = banner->size();

    bannerView_ = UIImageView::imageViewWithImage(banner);
    bannerView_->setFrame(CGRectMake(0, 0, size.width, size.height));
    bannerView_->setContentMode(UIViewContentModeScaleAspectFit);
    auto overlay = UIImageView::imageViewWithImage(QZSDKResources::stretchableImageNamed(
        "message_overlay.png", UIEdgeInsetsMake(kCornerRadius, kCornerRadius, kCornerRadius, kCornerRadius)));
    overlay->setFrame(bannerView_->bounds());
    overlay->setContentMode(UIViewContentModeScaleToFill);
    bannerView_->addSubview(overlay);

    // Taller than the banner by the corner radius, which lies behind the body: only the top
    // corners show rounded.
    bannerContainer_ = UIView::viewWithFrame<UIView>(CGRectMake(0, 0, size.width, size.height + kCornerRadius));
    bannerContainer_->setBackgroundColor(UIColor::clearColor());
    bannerContainer_->layer()->setCornerRadius(kCornerRadius);
    bannerContainer_->setClipsToBounds(true);
    bannerContainer_->addSubview(bannerView_);
    addSubview(bannerContainer_);

    buttonContainerView_ = UIImageView::imageViewWithImage(
        QZSDKResources::stretchableImageNamed("message_bottom.png", UIEdgeInsetsMake(2, 13, 13, 13)));
    // The bar's frame is provisional; layoutSubviews moves the bar to the card's bottom.
    buttonContainerView_->setFrame(CGRectMake(0, 0, size.width, kButtonBarHeight));
    buttonContainerView_->setUserInteractionEnabled(true);
    buttonContainerView_->setContentMode(UIViewContentModeScaleToFill);
    addSubview(buttonContainerView_);

    // A split button gives a blue action button and a grey dismiss button. Otherwise the lone
    // dismiss button is blue and actionButton_ stays null, which makes layoutButtons use one
    // full-width button.
    if (message->isSplitButton()) {
        actionButton_ = createActionButtonWithText(textOf(message->actionButtonText()));
        dismissButton_ = createDismissButtonWithActionColor(false, textOf(message->dismissButtonText()));
    } else {
        dismissButton_ = createDismissButtonWithActionColor(true, textOf(message->dismissButtonText()));
    }

    // Built after message_ is set, because the subclass bodies read message(). The solid body also
    // records bodyHeight_ for sizeThatFits.
    bodyView_ = bodyViewForWidth(size.width);
    if (bodyView_) addSubview(bodyView_);

    if (message->showsNewBanner()) {
        flagView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("new_ribbon.png"));
        flagView_->sizeToFit();
        addSubview(flagView_);
    }
    // Reported when the card is built, before presentInView is called.
    QZAnalytics::reportEvent(NSStringWithFormat("%@ Presented", identifier_), Value());
    return true;
}

std::shared_ptr<UIButton> QZMessageView::createActionButtonWithText(const std::string& text)
{
    auto button = makeButton(true, text);
    button->addTarget(self<QZMessageView>(), &QZMessageView::actionButtonPressed, UIControlEventTouchUpInside);
    buttonContainerView_->addSubview(button);
    return button;
}

std::shared_ptr<UIButton> QZMessageView::createDismissButtonWithActionColor(bool actionColor, const std::string& text)
{
    auto button = makeButton(actionColor, text);
    button->addTarget(self<QZMessageView>(), &QZMessageView::dismissButtonPressed, UIControlEventTouchUpInside);
    buttonContainerView_->addSubview(button);
    return button;
}

// Blue or grey backgrounds with their pressed variants, stretched with 10-point caps. The title is
// bold 17-point white with a faint dark shadow one point down.
std::shared_ptr<UIButton> QZMessageView::makeButton(bool actionColor, const std::string& text)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    const UIEdgeInsets caps = UIEdgeInsetsMake(10, 10, 10, 10);
    button->setBackgroundImage(
        QZSDKResources::stretchableImageNamed(actionColor ? "about_blue_button.png" : "about_grey_button.png", caps),
        UIControlStateNormal);
    button->setBackgroundImage(QZSDKResources::stretchableImageNamed(
                                   actionColor ? "about_blue_button_active.png" : "about_grey_button_active.png", caps),
                               UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setShadowColor(UIColor::colorWithWhite(0, 0.4f));
    button->titleLabel()->setShadowOffset(CGSizeMake(0, 1));
    button->setTitle(text, UIControlStateNormal);
    return button;
}

CGSize QZMessageView::sizeThatFits(CGSize) const
{
    // Example: a 280×120 banner and a body of 150 give 280×330. The fitting size passed in is
    // ignored.
    const CGSize banner = bannerView_ ? bannerView_->bounds().size : CGSizeMake(0, 0);
    return CGSizeMake(banner.width, banner.height + kButtonBarHeight + bodyHeight());
}

void QZMessageView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // The bar is pinned to the bottom of the current bounds, and the body is placed relative to
    // it.
    buttonContainerView_->setFrame(CGRectMake(0, CGRectGetMaxY(b) - kButtonBarHeight, b.size.width, kButtonBarHeight));
    layoutButtons();
    if (bodyView_) {
        // The body keeps the height it was built with and sits with its bottom on the bar's top
        // edge.
        const CGFloat h = bodyView_->frame().size.height;
        bodyView_->setFrame(
            CGRectMake(CGRectGetMinX(b), CGRectGetMinY(buttonContainerView_->frame()) - h, b.size.width, h));
    }
    if (flagView_) {
        CGRect flag = flagView_->frame();
        // Placed 4 points past the left edge, so the ribbon overhangs the card.
        flag.origin = CGPointMake(-4, 7);
        flagView_->setFrame(flag);
    }
}

void QZMessageView::layoutButtons()
{
    // Example: a 280-wide bar inset by 9 gives a 262×42 area. Split, each button is (262 − 9) / 2
    // = 126.5 wide, with dismiss at x 9 and action at x 144.5, leaving a 9-point gap.
    const CGRect r = CGRectInset(buttonContainerView_->bounds(), kButtonInset, kButtonInset);
    if (actionButton_) {
        const CGFloat width = (r.size.width - kButtonInset) / 2;
        dismissButton_->setFrame(CGRectMake(CGRectGetMinX(r), CGRectGetMinY(r), width, r.size.height));
        actionButton_->setFrame(CGRectMake(CGRectGetMaxX(r) - width, CGRectGetMinY(r), width, r.size.height));
    } else if (dismissButton_) {
        dismissButton_->setFrame(r);
    }
}

void QZMessageView::presentInView(const std::shared_ptr<UIView>& view)
{
    if (!view) return;
    // The dimmer fills the host and resizes with it, and it fades in with the card. It is kept so
    // that dismiss can fade and remove it.
    auto dimmer = UIView::viewWithFrame<QZView>(view->bounds());
    dimmer->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    dimmer->setBackgroundColor(UIColor::colorWithWhite(0, 0.7f));
    dimmer->setAlpha(0);
    view->addSubview(dimmer);
    dimmerView_ = dimmer;

    // Sized by sizeThatFits and centred in the host; the flexible margins keep it centred as the
    // host resizes.
    sizeToFit();
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    const CGRect b = view->bounds();
    setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
    setAlpha(0);
    setAutoresizesSubviews(true);
    // Starts invisible at 1.2 times its size, then animates to identity and full opacity.
    setTransform(CGAffineTransformMakeScale(kEntranceScale, kEntranceScale));
    view->addSubview(self<QZMessageView>());

    // No touches reach the buttons while the card moves (the dimmer still takes them).
    setUserInteractionEnabled(false);
    // Weak captures keep a pending animation from holding a card that was removed. The completion
    // re-enables touches only if the card still exists.
    std::weak_ptr<QZMessageView> weak = self<QZMessageView>();
    QZPerformUIViewAnimation(
        kAnimationDuration,
        [weak] {
            auto card = weak.lock();
            if (!card) return;
            if (card->dimmerView_) card->dimmerView_->setAlpha(1);
            card->setTransform(CGAffineTransformIdentity);
            card->setAlpha(1);
        },
        [weak](bool) {
            if (auto card = weak.lock()) card->setUserInteractionEnabled(true);
        });
}

void QZMessageView::dismiss()
{
    // Held until the exit ends: nothing else may keep the card once it is off the screen.
    auto card = self<QZMessageView>();
    // Touches are turned off, so neither a button nor escape can start a second exit.
    setUserInteractionEnabled(false);
    QZPerformUIViewAnimation(
        kAnimationDuration,
        [card] {
            card->setAlpha(0);
            card->setTransform(CGAffineTransformMakeScale(kEntranceScale, kEntranceScale));
            if (card->dimmerView_) card->dimmerView_->setAlpha(0);
        },
        [card](bool) {
            card->removeFromSuperview();
            if (card->dimmerView_) card->dimmerView_->removeFromSuperview();
        });
}

bool QZMessageView::accessibilityPerformEscape()
{
    // Refused while the card animates or when it has no dismiss button, so escape acts exactly
    // like a tap on an enabled dismiss button.
    if (!dismissButton_ || !isUserInteractionEnabled()) return false;
    dismissButtonPressed(dismissButton_.get());
    return true;
}

void QZMessageView::dismissButtonPressed(UIButton*)
{
    QZAnalytics::reportEvent(NSStringWithFormat("%@ Dismiss Pressed", identifier_), Value());
    dismiss();
    // Assets are cleaned after the exit starts; the card's banner view already holds its image.
    if (message_) message_->cleanupAssets();
}

void QZMessageView::actionButtonPressed(UIButton*)
{
    QZAnalytics::reportEvent(NSStringWithFormat("%@ Action Pressed", identifier_), Value());
    performAction(action_);
}

void QZMessageView::performAction(const std::string& action)
{
    // Held for the call: the block may release the screen that holds this card.
    auto keep = self<QZMessageView>();
    // Copied before dismiss and the block run, so the value passed does not depend on the card's
    // state after them.
    const std::string copied = action;
    dismiss();
    if (message_) message_->cleanupAssets();
    // Moved out and cleared, so the block runs at most once and its captures are released after
    // the call.
    ActionBlock block = std::move(actionBlock_);
    actionBlock_ = nullptr;
    if (block) block(copied);
}

CGFloat QZMessageView::addLabelWithText(const std::shared_ptr<QZMessageText>& text, QZMessageLabelType type,
                                        CGFloat offset, CGFloat width, UIView& view)
{
    // Example: at offset 10, a 22-point label returns 37 (10 + 22 + 5). A null text adds nothing
    // and returns the offset untouched.
    if (!text) return offset;
    auto label = QZMessageLabel::labelWithType(type, *text, width);
    view.addSubview(label);
    label->setFrame(CGRectOffset(label->frame(), 0, offset));
    return offset + label->frame().size.height + kLabelGap;
}

std::shared_ptr<UIView> QZSolidBodyMessageView::bodyViewForWidth(CGFloat width)
{
    auto container = UIView::viewWithFrame<UIView>(CGRectZero);
    container->setBackgroundColor(UIColor::clearColor());
    auto panel = [] {
        auto view = UIImageView::imageViewWithImage(
            QZSDKResources::stretchableImageNamed("message_body.png", UIEdgeInsetsMake(4, 2, 4, 2)));
        view->setContentMode(UIViewContentModeScaleToFill);
        return view;
    };
    CGFloat top = 0;
    // Example: a 22-point title ends at offset 37, so its panel is 42 tall and top becomes 42.
    if (auto title = message()->title()) {
        const CGFloat offset = addLabelWithText(title, QZMessageLabelTypeTitle, 10, width, *container);
        auto titlePanel = panel();
        titlePanel->setFrame(CGRectMake(0, 0, width, offset + 5));
        container->insertSubviewAtIndex(titlePanel, 0);
        top = offset + 5;
    }
    // The paragraph is made last, in the room the banner, the buttons and the other runs leave on
    // the screen, so a long one never pushes the buttons off it.
    std::vector<std::shared_ptr<QZMessageLabel>> stack;
    // others totals the height that is not the paragraph's: top, its gap, and each header or
    // bullet label with its gap.
    CGFloat others = top + 5;
    auto add = [&](const std::shared_ptr<QZMessageText>& text, QZMessageLabelType type) {
        if (!text) return;
        stack.push_back(QZMessageLabel::labelWithType(type, *text, width));
        others += stack.back()->frame().size.height + kLabelGap;
    };
    add(message()->header(), QZMessageLabelTypeHeader);
    // The paragraph's slot is right after the header and before the bullets, even though the
    // paragraph is created after them.
    const std::size_t paragraphAt = stack.size();
    for (const auto& bullet : message()->orderedBullets()) add(bullet, QZMessageLabelTypeBullet);
    if (auto paragraph = message()->paragraph()) {
        // No screen (a height of 0) leaves the label to its own limit.
        const CGFloat screen = UIScreen::mainScreen()->bounds().size.height;
        // Example: screen 480, banner 120 and others 100 give 480 − 120 − 60 − 100 − 5 = 195
        // points for the paragraph. A negative result is clamped to 0, and −1 passes no limit.
        const CGFloat room = screen > 0 ? std::max<CGFloat>(0, screen - bannerView()->bounds().size.height -
                                                                   kButtonBarHeight - others - kLabelGap)
                                        : -1;
        stack.insert(stack.begin() + std::ptrdiff_t(paragraphAt),
                     QZMessageLabel::labelWithType(QZMessageLabelTypeParagraph, *paragraph, width, room));
    }
    // Labels are placed in stack order, starting 5 below the title panel, each 5 below the last.
    CGFloat offset = top + 5;
    for (const auto& label : stack) {
        container->addSubview(label);
        label->setFrame(CGRectOffset(label->frame(), 0, offset));
        offset += label->frame().size.height + kLabelGap;
    }
    container->setFrame(CGRectMake(0, 0, width, offset));
    auto bodyPanel = panel();
    // The body panel starts at top, so it covers only the labels below the title panel. It is
    // inserted at index 0, behind them.
    bodyPanel->setFrame(CGRectMake(0, top, width, offset - top));
    container->insertSubviewAtIndex(bodyPanel, 0);
    // Stored for sizeThatFits, which adds it to the banner and bar heights.
    bodyHeight_ = offset;
    return container;
}

std::shared_ptr<UIView> QZOverlayMessageView::bodyViewForWidth(CGFloat width)
{
    auto container = UIView::viewWithFrame<UIView>(CGRectZero);
    // A translucent black strip showing only the title, starting 5 points down, followed by the
    // paragraph; this style draws no header or bullets.
    container->setBackgroundColor(UIColor::colorWithWhite(0, 0.7f));
    CGFloat offset = addLabelWithText(message()->title(), QZMessageLabelTypeOverlayTitle, 5, width, *container);
    offset = addLabelWithText(message()->paragraph(), QZMessageLabelTypeParagraph, offset, width, *container);
    container->setFrame(CGRectMake(0, 0, width, offset));
    return container;
}

}  // namespace tessel

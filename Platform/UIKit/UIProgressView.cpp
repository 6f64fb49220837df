/*
 * Builds a track view that clips a fill view inside it. setProgress clamps the value and sizes the
 * fill from the track's bounds, with or without animation. layoutSubviews fits the track to the
 * bounds, copies its corner radius to the fill and resizes the fill after a size change. The tint
 * setters write straight to the subviews, so they rely on initWithFrame having made them.
 */
#include "UIKit/UIProgressView.h"

#include <algorithm>

namespace tessel {

namespace {
constexpr double kFillAnimation = 0.25;
}

std::shared_ptr<UIProgressView> UIProgressView::progressViewWithStyle(UIProgressViewStyle style)
{
    auto view = UIView::viewWithFrame<UIProgressView>();
    view->setProgressViewStyle(style);
    return view;
}

bool UIProgressView::initWithFrame(CGRect frame)
{
    if (!UIView::initWithFrame(frame)) return false;
    setUserInteractionEnabled(false);
    setBackgroundColor(UIColor::clearColor());
    // The track clips, so the fill is cut to the track's rounded shape.
    track_ = UIView::viewWithFrame();
    track_->setClipsToBounds(true);
    addSubview(track_);
    fill_ = UIView::viewWithFrame();
    track_->addSubview(fill_);
    // The colours are set only after both subviews exist, because the setters write to them.
    setTrackTintColor(UIColor::colorWithRed(0.72f, 0.74f, 0.77f, 1));
    setProgressTintColor(UIColor::colorWithRed(0.16f, 0.47f, 0.93f, 1));
    return true;
}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style)
{
    style_ = style;
    setNeedsLayout();
}

void UIProgressView::setProgress(float progress, bool animated)
{
    // For example, 1.4 is stored as 1 and -0.2 as 0.
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    if (!animated) {
        // Runs without animation, so a call made inside some other animation block still jumps
        // straight to the new width.
        UIView::performWithoutAnimation([&] { fill_->setFrame(fillFrame()); });
        return;
    }
    UIView::animateWithDuration(kFillAnimation, 0, UIViewAnimationOptionCurveEaseOut,
                                [&] { fill_->setFrame(fillFrame()); });
}

void UIProgressView::setProgressTintColor(std::shared_ptr<UIColor> color)
{
    progressTintColor_ = std::move(color);
    fill_->setBackgroundColor(progressTintColor_);
}

void UIProgressView::setTrackTintColor(std::shared_ptr<UIColor> color)
{
    trackTintColor_ = std::move(color);
    track_->setBackgroundColor(trackTintColor_);
}

CGSize UIProgressView::sizeThatFits(CGSize size) const
{
    return CGSizeMake(size.width, style_ == UIProgressViewStyleBar ? 3 : 9);
}

CGRect UIProgressView::fillFrame() const
{
    CGRect b = track_->bounds();
    // A 200-point track at progress 0.3 gives a fill 60 points wide.
    return CGRectMake(0, 0, b.size.width * progress_, b.size.height);
}

void UIProgressView::layoutSubviews()
{
    CGRect b = bounds();
    track_->setFrame(b);
    // The default style is a pill: a 9-point-high bar gets a radius of 4.5, and the fill copies
    // it.
    track_->layer()->setCornerRadius(style_ == UIProgressViewStyleBar ? 0 : b.size.height / 2);
    fill_->layer()->setCornerRadius(track_->layer()->cornerRadius());
    // The model frame of a running fill animation is its end already: only a size change moves it.
    if (!CGRectEqualToRect(fill_->frame(), fillFrame()))
        UIView::performWithoutAnimation([&] { fill_->setFrame(fillFrame()); });
}

}  // namespace tessel

/*
 * Holds the three state flags, a list of target-action pairs each with an event mask, and a small
 * touch-tracking machine. That machine turns touch callbacks into control events through
 * sendActions.
 */
#include "UIKit/UIControl.h"

#include "UIKit/UIEvent.h"

#include <algorithm>

namespace tessel {

void UIControl::setEnabled(bool enabled)
{
    enabled_ = enabled;
}

void UIControl::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
}

void UIControl::setSelected(bool selected)
{
    selected_ = selected;
}

UIControlState UIControl::state() const
{
    // Example: disabled and selected give 2 | 4 = 6, and enabled with no other flag gives normal,
    // 0.
    return (highlighted_ ? UIControlStateHighlighted : 0) | (enabled_ ? 0 : UIControlStateDisabled) |
           (selected_ ? UIControlStateSelected : 0);
}

void UIControl::addPair(UITargetAction pair, UIControlEvents events)
{
    // Pairs match on key and target, so adding one again ORs its events into the existing entry.
    auto existing = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.pair.key() == pair.key() && e.pair.sameTarget(pair); });
    if (existing != entries_.end())
        existing->events |= events;
    else
        entries_.push_back({std::move(pair), events});
}

void UIControl::removePairs(const UITargetAction::Matcher& matcher, UIControlEvents events)
{
    for (auto& entry : entries_)
        if (matcher.matches(entry.pair)) entry.events &= ~events;
    // Entries left with no events are dropped.
    std::erase_if(entries_, [](const Entry& e) { return e.events == 0; });
}

void UIControl::sendActions(UIControlEvents events, UIEvent* event)
{
    auto keep = self<UIControl>();
    // Iterates a copy so that actions adding or removing targets do not disturb the loop; keep
    // holds this control alive meanwhile.
    auto entries = entries_;
    for (const auto& entry : entries)
        if (entry.events & events) entry.pair.send(this, event);
    // Pairs whose target has died are swept after sending.
    std::erase_if(entries_, [](const Entry& e) { return !e.pair.isTargetAlive(); });
}

bool UIControl::touchIsInside(const UITouchSet& touches) const
{
    return CGRectContainsPoint(bounds(), touches.front()->locationInView(this));
}

void UIControl::touchesBegan(const UITouchSet&, UIEvent* event)
{
    // A second touch while tracking is ignored.
    if (!enabled_ || tracking_) return;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    sendActions(UIControlEventTouchDown, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent*)
{
    if (!tracking_) return;
    touchInside_ = touchIsInside(touches);
    if (isHighlighted() != touchInside_) setHighlighted(touchInside_);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    if (!tracking_) return;
    touchInside_ = touchIsInside(touches);
    tracking_ = false;
    setHighlighted(false);
    // touchInside_ is still set while actions run, so they can read isTouchInside.
    sendActions(touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
    touchInside_ = false;
}

void UIControl::touchesCancelled(const UITouchSet&, UIEvent* event)
{
    if (!tracking_) return;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActions(UIControlEventTouchCancel, event);
}

}  // namespace tessel

/*
 * Turns view property changes into layer animations while UIView::animateWithDuration runs its
 * animations closure, and applies them at once outside it. run pushes a Block onto a main-thread
 * stack, calls the closure and pops it; each setter's change call reads the innermost Block to
 * build a UIViewPropertyAnimation from the shown value to the new one. Every animation of a block
 * reports to that block's Group, which counts pending animations and calls the completion once the
 * block has closed and the count reaches zero. liveGroups owns each Group until then.
 */
#include "UIKit/UIViewAnimationState.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "QuartzCore/CAMediaTimingFunction.h"

#include <algorithm>
#include <vector>

namespace tessel {

namespace {

// A block's property animation, marked with whether the block lets touches through.
class UIViewPropertyAnimation : public CABasicAnimation {
public:
    using CABasicAnimation::CABasicAnimation;
    // Read by isAnimatingWithoutInteraction to decide whether touches reach the layer.
    bool allowsUserInteraction = false;
};

// The animations of one block: its completion runs once all have stopped.
class Group : public CAAnimationDelegate, public std::enable_shared_from_this<Group> {
public:
    // Moved out before it is called, so it runs at most once.
    std::function<void(bool)> completion;
    // Raised by change for each animation added; lowered by each stop.
    int pending = 0;
    // Set by run after the block's closure returns, so animations stopping while the closure still
    // runs cannot complete the group early.
    bool closed = false;
    // True only while every stop so far reported finished; one interrupted animation makes the
    // completion get false.
    bool finished = true;

    void animationDidStopFinished(CAAnimation*, bool didFinish) override
    {
        // Any stop with didFinish false makes the completion get false.
        finished = finished && didFinish;
        if (--pending == 0 && closed) complete();
    }

    void complete();
};

// Groups waiting for their animations: animations hold delegates weakly.
std::vector<std::shared_ptr<Group>>& liveGroups()
{
    // Owns every Group from run until complete, because animations hold their delegate only
    // weakly.
    static auto* groups = DispatchShutdown::freedAtUnload(new std::vector<std::shared_ptr<Group>>);
    return *groups;
}

void Group::complete()
{
    // Erasing the group's entry may drop its last owner, so this reference keeps the group alive
    // until the completion has run.
    auto keep = shared_from_this();
    auto& live = liveGroups();
    live.erase(std::remove(live.begin(), live.end(), keep), live.end());
    if (auto c = std::move(completion)) c(finished);
}

// One open animation block, or a withoutAnimation block when group is null.
struct Block {
    double duration = 0;
    double delay = 0;
    std::shared_ptr<CAMediaTimingFunction> curve;
    UIViewAnimationOptions options = 0;
    std::shared_ptr<Group> group;  // null: changes apply without animation
    // Layers that got an animation in this block, laid out again under
    // UIViewAnimationOptionLayoutSubviews.
    std::vector<std::shared_ptr<CALayer>> touched;
};

std::vector<Block>& blocks()
{
    static auto* b =
        DispatchShutdown::freedAtUnload(new std::vector<Block>);  // main thread only; a plugin unloaded frees it
    return *b;
}

// Bits 16 and 17 of the options pick the curve: for example 0x20000 gives 2, ease out; with
// neither bit set it is ease in, ease out.
std::shared_ptr<CAMediaTimingFunction> curveFor(UIViewAnimationOptions options)
{
    switch ((options >> 16) & 3) {
    case 1: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    case 2: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    case 3: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    default: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}

}  // namespace

void UIViewAnimationState::change(CALayer& layer, const char* key, const Value& to, const std::function<void()>& apply)
{
    auto& open = blocks();
    // No block open, a withoutAnimation block innermost, or a zero or negative duration: the
    // change applies at once and ends any animation under the key.
    if (open.empty() || !open.back().group || open.back().duration <= 0) {
        layer.removeAnimationForKey(key);
        apply();
        return;
    }
    Block& block = open.back();
    double now = CACurrentMediaTime();
    // Read before apply, so the animation starts from what is on screen, even mid-animation.
    Value from = layer.presentationValueForKeyPath(key, now);
    apply();
    // An unchanged value needs no animation, but any earlier animation under the key is still
    // removed.
    if (from == to) {
        layer.removeAnimationForKey(key);
        return;
    }
    auto animation = NSObject::create<UIViewPropertyAnimation>(&UIViewPropertyAnimation::setKeyPath, std::string(key));
    animation->allowsUserInteraction = block.options & UIViewAnimationOptionAllowUserInteraction;
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(block.duration);
    // The delay becomes the begin time, so the layer counts as animating from now on, delay
    // included.
    animation->setBeginTime(now + block.delay);
    animation->setTimingFunction(block.curve);
    animation->setDelegate(block.group);
    // Counted before addAnimation so that a stop reported during the add cannot bring the count to
    // zero early.
    ++block.group->pending;
    layer.addAnimation(animation, key);
    // Recorded for the LayoutSubviews pass in run.
    block.touched.push_back(layer.self<CALayer>());
}

void UIViewAnimationState::run(double duration, double delay, UIViewAnimationOptions options,
                               const std::function<void()>& animations, std::function<void(bool)> completion)
{
    DispatchMainQueue::requireMainThread("+[UIView animateWithDuration:delay:options:animations:completion:]");
    auto& open = blocks();
    Block block;
    block.duration = duration;
    block.delay = delay;
    block.options = options;
    block.curve = curveFor(options);
    // A nested block inherits the duration and curve unless it overrides them.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        // withoutAnimation blocks are skipped; only the nearest enclosing animated block is
        // inherited from, then the loop stops.
        if (!it->group) continue;
        if (!(options & UIViewAnimationOptionOverrideInheritedDuration)) block.duration = it->duration;
        if (!(options & UIViewAnimationOptionOverrideInheritedCurve)) block.curve = it->curve;
        break;
    }
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    liveGroups().push_back(group);
    block.group = group;
    open.push_back(std::move(block));
    if (animations) animations();
    if (options & UIViewAnimationOptionLayoutSubviews) {
        // A copy, because layoutIfNeeded may set properties whose change calls push more layers
        // onto this block's list.
        auto touched = open.back().touched;
        for (const auto& layer : touched) layer->layoutIfNeeded();
    }
    // Popped before closing, so changes made after this point no longer join this block.
    open.pop_back();
    group->closed = true;
    if (group->pending == 0) {
        // Nothing animated: the completion still comes from a later turn.
        dispatch_async(dispatch_get_main_queue(), [group] { group->complete(); });
    }
}

void UIViewAnimationState::withoutAnimation(const std::function<void()>& changes)
{
    auto& open = blocks();
    open.push_back(Block{});
    if (changes) changes();
    open.pop_back();
}

bool UIViewAnimationState::isAnimatingWithoutInteraction(const CALayer& layer)
{
    double now = CACurrentMediaTime();
    for (const auto& key : layer.animationKeys()) {
        auto animation = std::dynamic_pointer_cast<UIViewPropertyAnimation>(layer.animationForKey(key));
        if (animation && !animation->allowsUserInteraction && now < animation->endTime()) return true;
    }
    return false;
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion)
{
    UIViewAnimationState::run(duration, delay, options, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion)
{
    UIViewAnimationState::run(duration, 0, 0, animations, std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& changes)
{
    UIViewAnimationState::withoutAnimation(changes);
}

}  // namespace tessel

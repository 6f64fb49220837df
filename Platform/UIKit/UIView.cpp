/*
 * Implements views on top of their layers. Geometry setters go through changeLayerValue, so an
 * open animation block can animate them, and wrap real changes in willChangeGeometry and
 * didChangeGeometry. A change of the bounds' size resizes subviews by their masks, marks layout
 * and, for content mode redraw, display. Tree changes keep subviews_ and the layer's sublayers in
 * the same order and send the move hooks in a fixed order. Hit testing walks subviews front to
 * back, converting the point into each one's coordinates.
 */
#include "UIKit/UIView.h"

#include "CoreGraphics/CGObjectValue.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSValue.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIRunLoop.h"
#include "UIKit/UIViewAnimationState.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

void requireMain(const char* what)
{
    DispatchMainQueue::requireMainThread(what);
}

}  // namespace

// ScaleToFill and Redraw both fall to the default, which stretches the contents over the bounds.
const char* UIViewContentModeGravity(UIViewContentMode mode)
{
    switch (mode) {
    case UIViewContentModeScaleAspectFit: return kCAGravityResizeAspect;
    case UIViewContentModeScaleAspectFill: return kCAGravityResizeAspectFill;
    case UIViewContentModeCenter: return kCAGravityCenter;
    case UIViewContentModeTop: return kCAGravityTop;
    case UIViewContentModeBottom: return kCAGravityBottom;
    case UIViewContentModeLeft: return kCAGravityLeft;
    case UIViewContentModeRight: return kCAGravityRight;
    case UIViewContentModeTopLeft: return kCAGravityTopLeft;
    case UIViewContentModeTopRight: return kCAGravityTopRight;
    case UIViewContentModeBottomLeft: return kCAGravityBottomLeft;
    case UIViewContentModeBottomRight: return kCAGravityBottomRight;
    default: return kCAGravityResize;
    }
}

UIView::~UIView()
{
    // Subviews outliving this view (held elsewhere) forget it.
    for (const auto& v : subviews_) v->superview_.reset();
}

// The layer's delegate needs self<UIView>(), a shared pointer to this view, so the layer is set up
// here rather than in the constructor; makeLayer is virtual and here resolves to the subclass's
// override.
void UIView::didConstruct()
{
    UIKitInstallRunLoopStages();
    layer_ = makeLayer();
    layer_->setDelegate(std::static_pointer_cast<CALayerDelegate>(self<UIView>()));
    layer_->setContentsScale(PlatformSettings::screenScale());
    layer_->setNeedsDisplay();  // drawn when first shown
}

bool UIView::initWithFrame(CGRect frame)
{
    // Set on the layer directly, not through changeLayerValue: an initial frame is never animated
    // and fires no geometry hooks.
    layer_->setFrame(frame);
    return true;
}

// ---- Geometry ----

void UIView::changeLayerValue(const char* key, const Value& to, const std::function<void()>& apply)
{
    requireMain("-[UIView set...]");
    UIViewAnimationState::change(*layer_, key, to, apply);
}

void UIView::setFrame(CGRect frame)
{
    CGSize old = bounds().size;
    CGRect newBounds;
    CGPoint newPosition;
    // The frame is split into the bounds and position the layer needs for it, then applied as two
    // separate layer changes.
    layer_->geometryForFrame(frame, &newBounds, &newPosition);
    // Position or size counts as a frame change; a move of the bounds' origin alone sets only
    // originChanges.
    const bool frameChanges = !CGPointEqualToPoint(newPosition, center()) || !CGSizeEqualToSize(newBounds.size, old);
    const bool originChanges = !CGPointEqualToPoint(newBounds.origin, bounds().origin);
    if (frameChanges || originChanges) willChangeGeometry(frameChanges, originChanges);
    changeLayerValue("position", NSValue::valueWithCGPoint(newPosition), [&] { layer_->setPosition(newPosition); });
    changeLayerValue("bounds", NSValue::valueWithCGRect(newBounds), [&] { layer_->setBounds(newBounds); });
    // boundsSizeChanged compares with `old` itself and does nothing when the size stayed the same.
    boundsSizeChanged(old);
    if (frameChanges || originChanges) didChangeGeometry(frameChanges, originChanges);
}

void UIView::setBounds(CGRect bounds)
{
    CGSize old = this->bounds().size;
    // A size change counts as a frame change, since the frame grows or shrinks around the centre;
    // an origin change counts only as an origin change.
    const bool frameChanges = !CGSizeEqualToSize(bounds.size, old);
    const bool originChanges = !CGPointEqualToPoint(bounds.origin, this->bounds().origin);
    if (frameChanges || originChanges) willChangeGeometry(frameChanges, originChanges);
    changeLayerValue("bounds", NSValue::valueWithCGRect(bounds), [&] { layer_->setBounds(bounds); });
    boundsSizeChanged(old);
    if (frameChanges || originChanges) didChangeGeometry(frameChanges, originChanges);
}

void UIView::setCenter(CGPoint center)
{
    // Without a real change no hooks fire, but the value still goes through changeLayerValue.
    const bool changes = !CGPointEqualToPoint(center, this->center());
    if (changes) willChangeGeometry(true, false);
    changeLayerValue("position", NSValue::valueWithCGPoint(center), [&] { layer_->setPosition(center); });
    if (changes) didChangeGeometry(true, false);
}

void UIView::setTransform(CGAffineTransform transform)
{
    const bool changes = !CGAffineTransformEqualToTransform(transform, this->transform());
    if (changes) willChangeGeometry(true, false);
    CATransform3D t = CATransform3DMakeAffineTransform(transform);
    changeLayerValue("transform", NSValue::valueWithCATransform3D(t), [&] { layer_->setTransform(t); });
    if (changes) didChangeGeometry(true, false);
}

void UIView::boundsSizeChanged(CGSize old)
{
    CGSize now = bounds().size;
    if (now.width == old.width && now.height == old.height) return;
    // Subviews are resized before setNeedsLayout, so the later layoutSubviews starts from
    // autoresized frames; didChangeBoundsSize comes after all of this.
    if (autoresizesSubviews_) resizeSubviews(old);
    setNeedsLayout();
    if (contentMode_ == UIViewContentModeRedraw) setNeedsDisplay();
    didChangeBoundsSize();
}

namespace {

// Shares the change of one axis among the flexible parts (margin, size, margin) in proportion to
// their extents, or equally when all are zero.
void share(CGFloat delta, CGFloat& lead, bool flexLead, CGFloat& size, bool flexSize, CGFloat& trail, bool flexTrail)
{
    // Example: delta 30, lead 10 and trail 20 flexible, size 100 fixed: total 30, so lead becomes
    // 20 and trail 40. With all flexible extents zero, each part gets delta / count.
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    // Returning here also keeps the zero count out of the division.
    if (count == 0 || delta == 0) return;
    CGFloat total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    auto part = [&](bool flex, CGFloat extent) {
        if (!flex) return CGFloat(0);
        return total != 0 ? delta * extent / total : delta / CGFloat(count);
    };
    // All three parts are computed before any is added, so each uses the old extents and the old
    // total.
    CGFloat dl = part(flexLead, lead), ds = part(flexSize, size), dt = part(flexTrail, trail);
    lead += dl, size += ds, trail += dt;
}

}  // namespace

void UIView::resizeSubviews(CGSize old)
{
    CGSize now = bounds().size;
    for (const auto& v : subviews_) {
        UIViewAutoresizing m = v->autoresizingMask_;
        // Such subviews keep their frame and get no setFrame call, hence no geometry hooks.
        if (m == UIViewAutoresizingNone) continue;
        CGRect f = v->frame();
        // Right and bottom are measured against the old size, so when an axis has a flexible part
        // the three values afterwards add up to the new size; only left, top, width and height are
        // used.
        CGFloat left = f.origin.x, width = f.size.width, right = old.width - f.origin.x - f.size.width;
        CGFloat top = f.origin.y, height = f.size.height, bottom = old.height - f.origin.y - f.size.height;
        share(now.width - old.width, left, m & UIViewAutoresizingFlexibleLeftMargin, width,
              m & UIViewAutoresizingFlexibleWidth, right, m & UIViewAutoresizingFlexibleRightMargin);
        share(now.height - old.height, top, m & UIViewAutoresizingFlexibleTopMargin, height,
              m & UIViewAutoresizingFlexibleHeight, bottom, m & UIViewAutoresizingFlexibleBottomMargin);
        // A transformed subview changes through its centre and bounds size (setFrame does so).
        v->setFrame(CGRectMake(left, top, width, height));
    }
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const
{
    // A null view passes a null layer on, which the layer takes as its root.
    return layer_->convertPointToLayer(point, view ? view->layer_.get() : nullptr);
}
CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const
{
    return layer_->convertPointFromLayer(point, view ? view->layer_.get() : nullptr);
}
CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const
{
    return layer_->convertRectToLayer(rect, view ? view->layer_.get() : nullptr);
}
CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const
{
    return layer_->convertRectFromLayer(rect, view ? view->layer_.get() : nullptr);
}

// ---- Tree ----

std::shared_ptr<UIWindow> UIView::window() const
{
    // Starts at this view, so a window returns itself; the dynamic cast is what tells a window
    // from other views.
    std::shared_ptr<const UIView> v = self<const UIView>();
    while (v) {
        if (auto w = std::dynamic_pointer_cast<const UIWindow>(v)) return std::const_pointer_cast<UIWindow>(w);
        v = v->superview();
    }
    return nullptr;
}

void UIView::notifyMovedToWindow(UIWindow* window)
{
    willMoveToWindow(window);
    // Copied so that hooks changing the children do not disturb the loop; the whole subtree hears
    // willMoveToWindow before this view hears didMoveToWindow.
    auto children = subviews_;
    for (const auto& v : children) v->notifyMovedToWindow(window);
    didMoveToWindow();
}

void UIView::placeSubview(const std::shared_ptr<UIView>& view, size_t index)
{
    requireMain("-[UIView addSubview:]");
    // Null, this view itself or an ancestor of it (which would make a cycle) are ignored without a
    // message.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    // A strong reference, so the view survives being erased from its old parent's list.
    auto keep = view;
    auto oldParent = keep->superview();
    auto oldWindow = keep->window();
    // A first responder leaving its window resigns (a move inside the same window keeps it).
    if (oldWindow && oldWindow != window()) oldWindow->resignFirstResponderInside(*keep);
    // A move inside the same parent only reorders and sends no hooks. Example: moving A to index 2
    // of [A, B, C] erases it first, leaving [B, C], so index drops to 1 and the result is [B, A,
    // C].
    if (oldParent.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), keep);
        size_t from = static_cast<size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (from < index) --index;
    } else {
        // Hooks for a new parent run in this order: willMoveToSuperview, the old parent's
        // willRemoveSubview, then after insertion the window hooks, didMoveToSuperview and
        // didAddSubview.
        keep->willMoveToSuperview(this);
        if (oldParent) {
            oldParent->willRemoveSubview(keep.get());
            auto& siblings = oldParent->subviews_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), keep));
        }
    }
    // The clamp lets SIZE_MAX from addSubview mean appending.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = self<UIView>();
    // The layer goes just below the next subview's layer, or above the previous one's.
    if (index + 1 < subviews_.size())
        layer_->insertSublayerBelow(keep->layer_, subviews_[index + 1]->layer_.get());
    else if (index > 0)
        layer_->insertSublayerAbove(keep->layer_, subviews_[index - 1]->layer_.get());
    else
        layer_->addSublayer(keep->layer_);
    if (oldParent.get() != this) {
        auto newWindow = window();
        // Window hooks fire only when the window really changes; a move between two views of one
        // window sends none.
        if (newWindow != oldWindow) keep->notifyMovedToWindow(newWindow.get());
        keep->didMoveToSuperview();
        didAddSubview(keep.get());
    }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view)
{
    placeSubview(view, SIZE_MAX);
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, NSInteger index)
{
    // A negative index inserts at the back of the stack, index 0.
    placeSubview(view, index < 0 ? 0 : static_cast<size_t>(index));
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const UIView* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // An unknown sibling puts the view at the back.
    placeSubview(view, it == subviews_.end() ? 0 : static_cast<size_t>(it - subviews_.begin()));
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const UIView* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // An unknown sibling puts the view at the front.
    placeSubview(view, it == subviews_.end() ? SIZE_MAX : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void UIView::bringSubviewToFront(const UIView* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    // Goes through placeSubview with this view as the parent, so only the subview order and the
    // layer order change, and no hooks fire.
    if (it != subviews_.end()) placeSubview(*it, SIZE_MAX);
}

void UIView::sendSubviewToBack(const UIView* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it != subviews_.end()) placeSubview(*it, 0);
}

void UIView::removeFromSuperview()
{
    requireMain("-[UIView removeFromSuperview]");
    auto parent = superview();
    if (!parent) return;
    // Holds this view alive, since erasing it from the parent's list may drop the last strong
    // reference.
    auto keep = self<UIView>();
    auto oldWindow = window();
    bool hadWindow = oldWindow != nullptr;
    // The first responder resigns while the view is still in the window.
    if (oldWindow) oldWindow->resignFirstResponderInside(*this);
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    // willMoveToWindow runs while the view is still in the tree; the children and didMoveToWindow
    // follow after removal, in the same order notifyMovedToWindow uses.
    if (hadWindow) willMoveToWindow(nullptr);
    auto& siblings = parent->subviews_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), keep));
    superview_.reset();
    layer_->removeFromSuperlayer();
    if (hadWindow) {
        auto children = subviews_;
        for (const auto& v : children) v->notifyMovedToWindow(nullptr);
        didMoveToWindow();
    }
    didMoveToSuperview();
}

bool UIView::endEditing(bool force)
{
    requireMain("-[UIView endEditing:]");
    auto window = this->window();
    // Outside a window there is no first responder to resign, so the answer is YES.
    if (!window) return true;
    auto responder = window->firstResponder();
    auto responderView = std::dynamic_pointer_cast<UIView>(responder);
    // Also YES when the first responder is not a view, or not inside this view.
    if (!responderView || !responderView->isDescendantOfView(this)) return true;
    if (force) {
        window->resignFirstResponderInside(*responderView);
        return true;
    }
    // Without force the answer is the responder's own, and it may refuse.
    return responder->resignFirstResponder();
}

bool UIView::isDescendantOfView(const UIView* view) const
{
    for (const UIView* v = this; v; v = v->superview().get())
        if (v == view) return true;
    return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(NSInteger tag)
{
    // Depth first, each view before its subviews, in array order. Tags default to 0, so
    // viewWithTag(0) returns this view unless its tag was set.
    if (tag_ == tag) return self<UIView>();
    for (const auto& v : subviews_)
        if (auto found = v->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- Layout ----

void UIView::setNeedsLayout()
{
    layer_->setNeedsLayout();
}

void UIView::layoutIfNeeded()
{
    requireMain("-[UIView layoutIfNeeded]");
    UIView* top = this;
    // Climbs to the topmost ancestor whose layer needs layout, so a parent's layoutSubviews, which
    // may move this view, runs first; if none needs it, layout starts at this view.
    for (UIView* v = this; v; v = v->superview().get())
        if (v->layer_->needsLayout()) top = v;
    top->layer_->layoutIfNeeded();
}

void UIView::layoutSublayersOfLayer(CALayer*)
{
    layoutSubviews();
}

void UIView::sizeToFit()
{
    CGRect f = frame();
    CGSize size = sizeThatFits(bounds().size);
    // setBounds keeps the centre, so the frame's origin moves with the new size.
    setBounds(CGRectMake(bounds().origin.x, bounds().origin.y, size.width, size.height));
    CGRect moved = frame();
    // Shifts the centre by how far the origin moved: an origin that went from (10, 10) to (30, 20)
    // moves the centre by (-20, -10), putting the origin back.
    setCenter(CGPointMake(center().x + f.origin.x - moved.origin.x, center().y + f.origin.y - moved.origin.y));
}

// ---- Appearance ----

void UIView::setBackgroundColor(std::shared_ptr<UIColor> color)
{
    backgroundColor_ = color;
    // A null colour gives the layer a null background colour.
    changeLayerValue("backgroundColor", CGObjectValue::valueWithCGColor(color ? color->CGColor() : nullptr),
                     [&] { layer_->setBackgroundColor(color ? color->CGColor() : nullptr); });
}

void UIView::setAlpha(CGFloat alpha)
{
    // Alpha animates under the layer key "opacity".
    changeLayerValue("opacity", Value(alpha), [&] { layer_->setOpacity(alpha); });
}

void UIView::setContentMode(UIViewContentMode mode)
{
    contentMode_ = mode;
    layer_->setContentsGravity(UIViewContentModeGravity(mode));
}

// ---- Drawing ----

void UIView::drawRect(CGRect)
{
    // Only the base drawRect sets this: layerDrawsNothing then answers YES, and the layer keeps no
    // image until setNeedsDisplay clears the flag.
    drawsNothing_ = true;
}

void UIView::setNeedsDisplay()
{
    drawsNothing_ = false;
    layer_->setNeedsDisplay();
}

void UIView::drawLayerInContext(CALayer*, CGContextRef context)
{
    // The context is pushed so that UIGraphics drawing inside drawRect reaches this layer's
    // context; the rect given is always the whole bounds.
    UIGraphicsPushContext(context);
    drawRect(bounds());
    UIGraphicsPopContext();
}

// ---- Touches ----

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    requireMain("-[UIView addGestureRecognizer:]");
    if (!recognizer) return;
    auto keep = recognizer;
    if (auto old = recognizer->view()) {
        // Adding a recogniser to the view it is already on does nothing; from another view, it is
        // removed there first.
        if (old.get() == this) return;
        old->removeGestureRecognizer(recognizer.get());
    }
    gestureRecognizers_.push_back(keep);
    keep->view_ = self<UIView>();
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer)
{
    requireMain("-[UIView removeGestureRecognizer:]");
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    auto keep = *it;
    gestureRecognizers_.erase(it);
    // Detaching drops its view and its touches before resetNow, so it keeps no touches from this
    // view.
    keep->view_.reset();
    keep->touches_.clear();
    keep->resetNow();
}

// ---- Hit testing ----

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event)
{
    // A view refused here refuses its whole subtree, since subviews are reached only through it.
    if (isHidden() || alpha() < 0.01f || !userInteractionEnabled_) return nullptr;
    if (UIViewAnimationState::isAnimatingWithoutInteraction(*layer_)) return nullptr;
    // pointInside is checked before the subviews, so a subview reaching outside its parent's
    // bounds cannot be hit there.
    if (!pointInside(point, event)) return nullptr;
    // Later subviews lie above earlier ones, so the walk goes from the back of the array to the
    // front; each point is converted into the subview's own coordinates.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it;
        if (auto hit = sub->hitTest(sub->convertPointFromView(point, this), event)) return hit;
    }
    return self<UIView>();
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const
{
    // The point is in this view's own coordinates, so a bounds origin other than zero moves the
    // area that counts as inside.
    return CGRectContainsPoint(bounds(), point);
}

}  // namespace tessel

/*
 * Implements a text box that can be dragged, turned and scaled: a stretchable glass image behind a
 * content view that holds the text field, with a handle on the bottom-right corner. The box's
 * bounds come from the field's text size and scale_. Its transform is the turn plus a shrink that
 * fits the placed-size limit and, while one is set, the shown area. Edits, setScale and
 * setPlacedSizeLimit each run the same steps in order: wrap width, bounds, transform, layout,
 * redisplay. For baking, rectForTextInView stores applyScale_, which drawTextInRect then reads, so
 * it must be called first.
 */
#include "TesselSDK/tools/text/QZTextView.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessel {

namespace {

// How far the glass and the content view sit inside the box's bounds.
constexpr CGFloat kGlassInset = 12;
constexpr CGFloat kFieldInset = 22;
constexpr CGFloat kHandleSize = 44;
// Also the step that wrap widths are rounded to.
constexpr CGFloat kFontSize = 30;
constexpr UIEdgeInsets kGlassCaps{14, 14, 14, 16};
// The text is drawn at least this many times larger than it shows.
constexpr CGFloat kTextDrawnLargerThanShown = 4;

bool hasArea(CGRect rect)
{
    // Unlike the overlay's test, this one also rejects a non-finite origin.
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height) && rect.size.width > 0 && rect.size.height > 0;
}

}  // namespace

void QZTextView::prepareView()
{
    QZView::prepareView();
    setOpaque(false);
    setBackgroundColor(nullptr);
    draggingEnabled_ = true;
    rotationEnabled_ = true;
    // Stretchable, so the glass corners keep their size as the box grows.
    glassBoxImage_ = QZSDKResources::stretchableImageNamed("glass_box.png", kGlassCaps);
    glassBoxActiveImage_ = QZSDKResources::stretchableImageNamed("glass_box-active.png", kGlassCaps);

    const CGRect inset = CGRectInset(bounds(), kGlassInset, kGlassInset);
    glassBoxView_ = UIView::viewWithFrame<UIImageView>(inset);
    glassBoxView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    glassBoxView_->setContentMode(UIViewContentModeScaleToFill);
    glassBoxView_->setImage(glassBoxImage_);
    addSubview(glassBoxView_);

    contentView_ = UIView::viewWithFrame<QZView>(inset);
    contentView_->setOpaque(false);
    contentView_->setBackgroundColor(UIColor::clearColor());
    addSubview(contentView_);

    auto field = UIView::viewWithFrame<QZTextViewTextField>(CGRectInset(bounds(), kFieldInset, kFieldInset));
    field->setAlignment(QZTextFieldCenterAlign);
    const Value fontName = QZPhotoEditorCustomization::optionValueForKey("editor.tool.text.fontName");
    field->setFont(CTFontCreateWithName(fontName.stringValue(), kFontSize));
    field->setTextColor(UIColor::blackColor());
    field->setTextBorderColor(UIColor::blackColor());
    // The box is its field's delegate and receives its begin, change and end calls.
    field->setDelegate(std::static_pointer_cast<QZTextFieldDelegate>(self<QZTextView>()));
    textField_ = field;

    panRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UIPanGestureRecognizer>(self<QZTextView>(),
                                                                                       &QZTextView::textFieldPanned);
    // As the pan's delegate, the box lets the pan begin only while dragging is enabled, and keeps
    // touches on the handle away from it.
    panRecognizer_->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self<QZTextView>()));
    addGestureRecognizer(panRecognizer_);
    longPressRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(
        self<QZTextView>(), &QZTextView::startEditing);
    // Begins at the press and waits for the pan to fail: a click ends before any wait would.
    longPressRecognizer_->setMinimumPressDuration(0);
    // A press that moves more than 2 points fails, which leaves the touch to the pan.
    longPressRecognizer_->setAllowableMovement(2);
    longPressRecognizer_->requireGestureRecognizerToFail(panRecognizer_);
    addGestureRecognizer(longPressRecognizer_);
    contentView_->addSubview(textField_);

    handle_ = UIView::viewWithFrame<QZTextViewHandle>(
        CGRectMake(CGRectGetMaxX(inset) - kGlassInset, CGRectGetMaxY(inset) - kGlassInset, kHandleSize, kHandleSize));
    addSubview(handle_);
    handle_->registerTextViewRecognizer(longPressRecognizer_);

    scale_ = 1;
    textField_->setScale(1);
    // Starts with the active glass.
    setSelectionState(QZTextViewFocusedState);
}

std::shared_ptr<QZTextViewTextField> QZTextView::placeholderField() const
{
    // Null when the field is some other kind. Every caller checks for that.
    return std::dynamic_pointer_cast<QZTextViewTextField>(textField_);
}

// ---- Geometry ----

void QZTextView::setScale(CGFloat scale)
{
    // Floored at kMinimumScale.
    scale_ = std::max(scale, kMinimumScale);
    textField_->setScale(scale_);
    updateWrapWidth();
    // Wrapping decides the text size, so it comes first. The transform reads the frame the new
    // bounds give.
    setBounds(boundsFromTextSize(textField_->textSize()));
    updateTransform();
    layoutSubviews();
    textField_->setNeedsDisplay();
}

void QZTextView::setRotation(CGFloat rotation)
{
    rotation_ = rotation;
    updateTransform();
}

void QZTextView::setShownArea(CGRect area, CGPoint centre)
{
    // Anything without area is stored as zero, which updateTransform reads as no shown area.
    shownArea_ = hasArea(area) ? area : CGRectZero;
    shownCentre_ = centre;
    updateTransform();
}

void QZTextView::setPlacedSizeLimit(CGSize limit)
{
    placedSizeLimit_ = limit;
    updateWrapWidth();
    setBounds(boundsFromTextSize(textField_->textSize()));
    updateTransform();
    layoutSubviews();
    textField_->setNeedsDisplay();
}

void QZTextView::updateWrapWidth()
{
    const CGSize limit = placedSizeLimit_;
    // The negated tests also treat NaN as no limit.
    if (!(limit.width > 0) || !(limit.height > 0)) {
        textField_->setWrapWidth(0);
        return;
    }
    // boundsFromTextSize's width solved for the text's: the box is then no wider than the limit.
    const CGFloat chrome = std::min<CGFloat>(20, 20 * scale_) + 24;
    const CGFloat fitting = std::floor((limit.width - chrome) / scale_);
    // A text too long for the limit even wrapped is wrapped wider, into a block of the limit's
    // proportions, so that shrunk to fit it spans the photo rather than a narrow column of it.
    CTFontRef font = textField_->font();
    const CGFloat lineHeight = font ? CTFontGetAscent(font) + CTFontGetDescent(font) + CTFontGetLeading(font) : 0;
    // In steps of the font's size: near enough the proportions, and a key typed then changes the
    // width, and so wraps every line anew, once in many keys rather than every few.
    auto fillingFor = [&](CGFloat unwrapped) {
        // For example, an unwrapped width of 3000 with line height 36 and a 400×300 limit gives
        // √144000 ≈ 379.5, which rounds down to 360.
        return std::floor(std::sqrt(unwrapped * lineHeight * limit.width / limit.height) / kFontSize) * kFontSize;
    };
    // The width is measured again only where it decides the step.
    const QZTextField::WidthBounds bounds = textField_->unwrappedWidthBounds();
    const CGFloat low = fillingFor(bounds.low);
    // When both ends of the width range fall in the same step, the exact width is not measured.
    const CGFloat filling = low == fillingFor(bounds.high) ? low : fillingFor(textField_->unwrappedTextSize().width);
    // At least one font size wide. A NaN filling width counts as 0.
    textField_->setWrapWidth(std::max({kFontSize, fitting, std::isfinite(filling) ? filling : 0}));
}

CGFloat QZTextView::shrinkWithin(CGSize limit) const
{
    const CGSize size = bounds().size;
    // With no usable limit or size, there is no shrink.
    if (!(limit.width > 0) || !(limit.height > 0) || !(size.width > 0) || !(size.height > 0)) return 1;
    // Never enlarges. For example, bounds 800×200 within 400×300 give min(1, 0.5, 1.5) = 0.5.
    return std::min({CGFloat(1), limit.width / size.width, limit.height / size.height});
}

CGFloat QZTextView::placedScale() const
{
    return scale_ * shrinkWithin(placedSizeLimit_);
}

void QZTextView::updateTransform()
{
    const bool inArea = hasArea(shownArea_);
    const CGFloat shrink =
        std::min(shrinkWithin(placedSizeLimit_), inArea ? shrinkWithin(shownArea_.size) : CGFloat(1));
    setTransform(CGAffineTransformScale(CGAffineTransformMakeRotation(rotation_), shrink, shrink));
    updateDrawingScale(shrink);
    if (!inArea) return;
    // As the text grows the box stays inside the area, where the line typed and the caret show.
    const CGSize shown = frame().size;
    auto within = [](CGFloat wanted, CGFloat min, CGFloat length, CGFloat size) {
        // A box larger than the area is centred in it. Otherwise the box is clamped inside: an
        // area at x 0 and 300 wide with a box 100 wide moves a wanted 280 to 250.
        if (size >= length) return min + length / 2;
        return std::clamp(wanted, min + size / 2, min + length - size / 2);
    };
    setCenter(CGPointMake(within(shownCentre_.x, shownArea_.origin.x, shownArea_.size.width, shown.width),
                          within(shownCentre_.y, shownArea_.origin.y, shownArea_.size.height, shown.height)));
}

void QZTextView::updateDrawingScale(CGFloat shrink)
{
    // A long text shrunk to fit would otherwise be drawn, glass and all, many times larger in each
    // direction than it shows, and each key's line with it. The text is drawn at four times the
    // size shown at least and shrunk by the window as before, which keeps its look (drawn at the
    // size shown, its thin outlines darken the letters). In steps of a quarter of an octave, so
    // that a box growing by a line mostly keeps what it drew.
    const CGFloat screen = UIScreen::mainScreen()->scale();
    auto drawingScale = [&](CGFloat larger) {
        // Without a shrink between 0 and 1, the layer draws at the screen's scale.
        if (!(shrink > 0 && shrink < 1)) return screen;
        // For example, screen 2, shrink 0.1 and factor 4: log2(0.8) ≈ -0.32, ×4 ≈ -1.29, which
        // rounds up to -1, giving 2^-0.25 ≈ 0.84.
        return std::min(screen, CGFloat(std::exp2(std::ceil(std::log2(shrink * screen * larger) * 4) / 4)));
    };
    std::function<void(UIView&, CGFloat)> drawAt = [&](UIView& view, CGFloat scale) {
        // Redraws only when the step changes.
        if (view.layer()->contentsScale() != scale) {
            view.layer()->setContentsScale(scale);
            view.setNeedsDisplay();
        }
        // Every subview draws at the same scale.
        for (const auto& sub : view.subviews()) drawAt(*sub, scale);
    };
    if (textField_) drawAt(*textField_, drawingScale(kTextDrawnLargerThanShown));
    // The glass, smooth and without fine lines, as large as it shows.
    if (glassBoxView_) drawAt(*glassBoxView_, drawingScale(1));
}

CGRect QZTextView::boundsFromTextSize(CGSize size) const
{
    const CGFloat s = scale_;
    const CGFloat m = std::min<CGFloat>(20, 20 * s);
    // For example, text 100×36 at scale 1 gives a box 144×87.5.
    return CGRectMake(0, 0, size.width * s + m + 24, size.height * s + 7.5f * s + m + 24);
}

CGSize QZTextView::sizeThatFits(CGSize) const
{
    return boundsFromTextSize(textField_->textSize()).size;
}

void QZTextView::layoutSubviews()
{
    QZView::layoutSubviews();
    contentView_->setFrame(CGRectInset(bounds(), kGlassInset, kGlassInset));
    const CGRect content = contentView_->bounds();
    // Below scale 1 the field takes its fitted size and is centred in the content, instead of
    // filling it.
    if (scale_ >= 1) {
        textField_->setFrame(content);
    } else {
        const CGSize fits = textField_->sizeThatFits(content.size);
        textField_->setBounds(CGRectMake(0, 0, fits.width, fits.height));
    }
    textField_->setCenter(QZCGRectGetCenter(content));
    const CGRect f = contentView_->frame();
    // The handle is centred on the content view's bottom-right corner.
    handle_->setFrame(
        CGRectMake(CGRectGetMaxX(f) - kHandleSize / 2, CGRectGetMaxY(f) - kHandleSize / 2, kHandleSize, kHandleSize));
}

// ---- Looks ----

void QZTextView::setSelectionState(QZTextViewSelectionState state)
{
    selectionState_ = state;
    // Weak, so the animation does not keep the box alive.
    std::weak_ptr<QZTextView> weak = weakSelf<QZTextView>();
    QZPerformUIViewAnimation(
        0.2,
        [weak, state] {
            auto box = weak.lock();
            if (!box) return;
            box->setHandleVisible(state == QZTextViewSelectedState);
            // Unselected shows no glass, selected shows the plain glass, and focused shows the
            // active glass.
            box->glassBoxView_->setImage(state == QZTextViewUnselectedState ? nullptr
                                         : state == QZTextViewSelectedState ? box->glassBoxImage_
                                                                            : box->glassBoxActiveImage_);
        },
        nullptr);
}

void QZTextView::setHandleVisible(bool visible)
{
    handle_->setAlpha(visible ? 1 : 0);
}

void QZTextView::setBorderVisibile(bool visible)
{
    contentView_->layer()->setBorderColor((visible ? UIColor::darkGrayColor() : UIColor::clearColor())->CGColor());
}

// ---- Editing ----

std::string QZTextView::text() const
{
    auto field = placeholderField();
    // While the placeholder shows, the text reads as empty.
    if (field && field->isPlaceHolding()) return "";
    return textField_->text();
}

void QZTextView::startEditing()
{
    textField_->becomeFirstResponder();
}

void QZTextView::setInputAccessoryView(std::shared_ptr<UIView> view)
{
    textField_->setInputAccessoryView(std::move(view));
}

void QZTextView::textFieldDidBeginEditing(QZTextField*)
{
    setSelectionState(QZTextViewFocusedState);
    auto field = placeholderField();
    // The field's own long press stays off while the placeholder shows.
    textField_->longPressRecognizer()->setEnabled(!(field && field->isPlaceHolding()));
}

void QZTextView::textFieldDidChange(QZTextField*)
{
    updateWrapWidth();
    setBounds(boundsFromTextSize(textField_->textSize()));
    updateTransform();
    layoutSubviews();
    textField_->setNeedsDisplay();
}

void QZTextView::textFieldDidEndEditing(QZTextField*)
{
    setSelectionState(QZTextViewSelectedState);
    editingScale_ = scale_;
    // The field's long press works only while editing.
    textField_->longPressRecognizer()->setEnabled(false);
    setNeedsLayout();
}

// ---- Touches ----

void QZTextView::textFieldPanned(UIPanGestureRecognizer* pan)
{
    // Every pan callback selects the box, whatever its state.
    setSelectionState(QZTextViewSelectedState);
    if (pan->state() != UIGestureRecognizerStateBegan && pan->state() != UIGestureRecognizerStateChanged) return;
    auto parent = superview();
    const CGPoint moved = pan->translationInView(parent.get());
    setCenter(CGPointMake(center().x + moved.x, center().y + moved.y));
    // Resetting the translation makes each callback add only its own step.
    pan->setTranslation(CGPointZero, parent.get());
}

std::optional<bool> QZTextView::gestureRecognizerShouldBegin(UIGestureRecognizer*)
{
    return draggingEnabled_;
}

std::optional<bool> QZTextView::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer*, UITouch* touch)
{
    // Touches on the handle never reach the pan, so dragging the handle does not move the box.
    return !CGRectContainsPoint(handle_->bounds(), touch->locationInView(handle_.get()));
}

void QZTextView::transformWithHandlePoint(CGPoint point)
{
    const CGPoint c = contentView_->center();
    const CGRect f = contentView_->frame();
    const CGFloat dx = point.x - c.x, dy = point.y - c.y;
    // At the centre the point gives no direction and no distance: a turn or a collapse there
    // would be a jump the person never made.
    if (dx == 0 && dy == 0) return;
    if (rotationEnabled_) {
        // The absolute values fold the point into the first quadrant. For example, a content view
        // 200×100 gives a corner angle of 0.464, and a point at (100,100) from the centre gives
        // 0.785, so the turn grows by 0.322.
        const CGFloat a = std::atan2(std::abs(dy), std::abs(dx));
        const CGFloat b = std::atan2(f.size.height, f.size.width);
        setRotation(a - b + rotation_);
    }
    if (scalingEnabled_) {
        const CGFloat d0 = QZCGPointDistanceToPoint(c, CGPointMake(CGRectGetMaxX(f), CGRectGetMaxY(f)));
        const CGFloat d1 = QZCGPointDistanceToPoint(c, point);
        // The scale follows the distance from the centre relative to the corner's. For example, a
        // 200×100 content view has its corner 111.8 away, so a point 223.6 away doubles the scale.
        const CGFloat scaled = d1 * scale_ / d0;
        // A zero corner distance gives a non-finite or zero value, which is ignored.
        if (std::isfinite(scaled) && scaled > 0) setScale(scaled);
    }
}

// ---- Baking ----

CGRect QZTextView::rectForTextInView(const UIView& view)
{
    auto parent = superview();
    // The content view's centre in the parent's coordinates, or its own centre when the box has no
    // parent.
    return rectForTextInView(view, parent ? convertPointToView(contentView_->center(), parent.get())
                                          : contentView_->center());
}

CGRect QZTextView::rectForTextInView(const UIView& view, CGPoint centre)
{
    const CGSize text = textField_->textSize();
    const CGFloat placed = placedScale();
    const CGSize size = CGSizeMake(text.width * placed, text.height * placed);
    auto parent = superview();
    CGRect rect = CGRectMake(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
    if (parent) rect = parent->convertRectToView(rect, &view);
    // k is how many units of `view` one unit of the parent becomes. A zero size gives NaN, which
    // becomes 0.
    CGFloat k = std::min(rect.size.width / size.width, rect.size.height / size.height);
    if (!std::isfinite(k)) k = 0;
    // Stored for drawTextInRect, so rectForTextInView must be called before it.
    applyScale_ = placed * k;
    return rect;
}

void QZTextView::drawTextInRect(CGRect rect)
{
    drawTextInRect(rect, rotation_);
}

void QZTextView::drawTextInRect(CGRect rect, CGFloat rotation)
{
    auto field = placeholderField();
    // The placeholder is never drawn.
    if (field && field->isPlaceHolding()) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGPoint centre = QZCGRectGetCenter(rect);
    CGContextSaveGState(context);
    // Turns about the rectangle's centre.
    CGContextTranslateCTM(context, centre.x, centre.y);
    CGContextRotateCTM(context, rotation);
    CGContextTranslateCTM(context, -centre.x, -centre.y);
    textField_->setScale(applyScale_);
    textField_->drawTextInRect(rect);
    // Back to the box's own scale, so the field shows as before.
    textField_->setScale(scale_);
    CGContextRestoreGState(context);
}

}  // namespace tessel

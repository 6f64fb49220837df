/*
 * Drives the application's single keyboard. The typing methods find the key window's first
 * responder that is a key input and feed it one composed character at a time, capitalised from the
 * text before the caret when asked. update, show, hide and switchTo follow responder changes
 * through the Hidden, Showing, Shown and Hiding states, and every movement goes through slide(),
 * which bumps slides_ so a completion reports did-show or did-hide only if no later slide or turn
 * began. frame_ holds where the current slide ends. deviceWillTurn and deviceDidTurn bracket a
 * rotation with turning_, during which update does nothing.
 */
#include "UIKit/UIKeyboard.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringCase.h"
#include "Foundation/NSStringUTF16.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIKeyboardView.h"
#include "UIKit/UITextInputTraits.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIWindow.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tessel {

namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    // True for an empty `end`; a shorter `text` fails the size test first, so substr is never
    // called with an out-of-range position.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool endsWithWhiteSpace(std::string_view text)
{
    if (text.empty()) return false;
    int32_t at = int32_t(text.size());
    UChar32 c = 0;
    // U8_PREV steps back from the end over the last code point; an ill-formed tail leaves c
    // negative, which the next line counts as not white space.
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, at, c);
    return c >= 0 && u_isUWhiteSpace(c);
}

// The text before the caret, as far as the keyboard can know it.
std::string contextOf(UIResponder& responder, const UIKeyInput& input)
{
    // A text view gives its real text up to the start of the selection, cut by UTF-16 offsets
    // because selectedRange is in UTF-16 units.
    if (auto* textView = dynamic_cast<UITextView*>(&responder))
        return NSStringSubstringWithUTF16Range(textView->text(), NSMakeRange(0, textView->selectedRange().location));
    // Other key inputs report only hasText; a single lowercase letter makes non-empty text read as
    // ending inside a word, so no capital follows, while no text reads as the start.
    return input.hasText() ? "a" : "";
}

std::string capitalized(const std::string& key, UIResponder& responder, const UIKeyInput& input)
{
    // Responders without text input traits get no autocapitalisation at all.
    auto* traits = dynamic_cast<UITextInputTraits*>(&responder);
    const UITextAutocapitalizationType type =
        traits ? traits->autocapitalizationType() : UITextAutocapitalizationTypeNone;
    if (type == UITextAutocapitalizationTypeNone) return key;
    if (type == UITextAutocapitalizationTypeAllCharacters) return NSStringUppercaseString(key);
    const std::string context = contextOf(responder, input);
    // An empty context, the start of the text, capitalises under every remaining type.
    bool capital = context.empty();
    // Example: context "Hi. " ends with ". ", so "t" becomes "T"; "Hi.\t" gets no capital under
    // Sentences but does under the other branch, since a tab is white space.
    if (type == UITextAutocapitalizationTypeSentences)
        capital = capital || endsWith(context, ". ") || endsWith(context, "! ") || endsWith(context, "? ") ||
                  endsWith(context, "\n");
    else
        capital = capital || endsWithWhiteSpace(context);
    return capital ? NSStringUppercaseString(key) : key;
}

}  // namespace

std::shared_ptr<UIKeyboard> UIKeyboard::sharedKeyboard()
{
    // The function-local static creates the keyboard once, on the first call; the heap-held
    // shared_ptr is handed to DispatchShutdown::freedAtUnload and copied out on each call.
    static auto* keyboard =
        DispatchShutdown::freedAtUnload(new std::shared_ptr<UIKeyboard>(NSObject::create<UIKeyboard>()));
    return *keyboard;
}

CGFloat UIKeyboard::panelHeight(UIUserInterfaceIdiom idiom, bool landscape)
{
    // Panel heights only, in points; shownFrame adds the accessory's height on top.
    if (idiom == UIUserInterfaceIdiomPad) return landscape ? 352 : 264;
    return landscape ? 162 : 216;
}

CGRect UIKeyboard::frame() const
{
    // frame_ survives a finished hide, so the state alone decides whether a frame is reported.
    return isVisible() ? frame_ : CGRectNull;
}

bool UIKeyboard::containsView(const UIView& view) const
{
    return (panel_ && view.isDescendantOfView(panel_.get())) ||
           (accessory_ && view.isDescendantOfView(accessory_.get()));
}

std::shared_ptr<UIResponder> UIKeyboard::keyResponder() const
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto responder = window ? window->firstResponder() : nullptr;
    // Only a first responder that implements UIKeyInput is returned, which is what lets the key
    // methods cast the result to UIKeyInput& without a failed cast.
    return dynamic_cast<UIKeyInput*>(responder.get()) ? responder : nullptr;
}

// ---- Keys ----

bool UIKeyboard::typeText(std::string_view utf8, const std::function<void()>& beforeEachKey)
{
    return typeKeys(utf8, true, beforeEachKey);
}

bool UIKeyboard::typeHardwareText(std::string_view utf8)
{
    return typeKeys(utf8, false, nullptr);
}

bool UIKeyboard::typeKeys(std::string_view utf8, bool autocapitalise, const std::function<void()>& beforeEachKey)
{
    DispatchMainQueue::requireMainThread("-[UIKeyboard typeText:]");
    // Validation and the responder check come before the first key, so ill-formed UTF-8 types
    // nothing.
    if (!NSStringIsValidUTF8(utf8) || !keyResponder()) return false;
    const NSUInteger length = NSStringUTF16Length(utf8);
    // `at` counts UTF-16 units; each step jumps over a whole composed character sequence, so a
    // flag emoji of four UTF-16 units is one key.
    for (NSUInteger at = 0; at < length;) {
        const NSRange character = NSStringRangeOfComposedCharacterSequenceAtIndex(utf8, at);
        at = character.location + character.length;
        if (beforeEachKey) beforeEachKey();
        // Fetched again for every key because beforeEachKey or the previous insertText may change
        // the first responder; a vanished one returns false after the earlier keys were already
        // typed.
        auto responder = keyResponder();
        if (!responder) return false;
        auto& input = dynamic_cast<UIKeyInput&>(*responder);
        std::string key = NSStringSubstringWithUTF16Range(utf8, character);
        // Capitalisation is decided per key, against the text as the previous keys left it.
        input.insertText(autocapitalise ? capitalized(key, *responder, input) : key);
    }
    return true;
}

bool UIKeyboard::pressReturn()
{
    auto responder = keyResponder();
    if (!responder) return false;
    dynamic_cast<UIKeyInput&>(*responder).insertText("\n");
    return true;
}

bool UIKeyboard::pressBackspace()
{
    auto responder = keyResponder();
    if (!responder) return false;
    dynamic_cast<UIKeyInput&>(*responder).deleteBackward();
    return true;
}

bool UIKeyboard::pressEditingKey(UIKeyInputEditingKey key, bool extendSelection)
{
    auto responder = keyResponder();
    if (!responder) return false;
    dynamic_cast<UIKeyInput&>(*responder).pressEditingKey(key, extendSelection);
    return true;
}

// ---- Following the responders ----

void UIKeyboard::update()
{
    // deviceDidTurn calls update once the turn ends, so changes during the turn are picked up
    // then.
    if (turning_) return;
    auto responder = keyResponder();
    if (!responder) {
        // Only a keyboard on screen or sliding in is hidden; Hiding and Hidden need nothing more.
        if (state_ == State::Showing || state_ == State::Shown) hide();
        return;
    }
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Bumping slides_ voids the old slide's pending completion, so no did-show or did-hide is
    // reported for the old window.
    if (state_ != State::Hidden && window_.lock() != window) {
        // Another window became key: the keyboard leaves the old one at once.
        ++slides_;
        removeViews();
        state_ = State::Hidden;
    }
    // A Hiding keyboard is turned back by show; Showing and Shown keep their slide and only take
    // the new responder.
    if (state_ == State::Hidden || state_ == State::Hiding)
        show(window, responder);
    else
        switchTo(responder);
}

CGRect UIKeyboard::shownFrame(const UIWindow& window, const UIView* accessory) const
{
    const CGRect bounds = window.bounds();
    const bool landscape =
        UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
    const CGFloat height = panelHeight(UIDevice::currentDevice()->userInterfaceIdiom(), landscape) +
                           (accessory ? accessory->frame().size.height : 0);
    // Example: phone in portrait, 320 by 480 window, 44-point accessory: height 216 + 44 = 260,
    // frame (0, 220, 320, 260).
    return CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - height, bounds.size.width, height);
}

void UIKeyboard::place(const UIWindow& window, bool shown)
{
    CGRect all = shownFrame(window, accessory_.get());
    // Hidden placement keeps the shown size but puts its top at the window's bottom edge.
    if (!shown) all.origin.y = CGRectGetMaxY(window.bounds());
    const CGFloat accessoryHeight = accessory_ ? accessory_->frame().size.height : 0;
    // The accessory keeps its own height on top; the panel fills the rest below it.
    if (accessory_) accessory_->setFrame(CGRectMake(all.origin.x, all.origin.y, all.size.width, accessoryHeight));
    panel_->setFrame(
        CGRectMake(all.origin.x, all.origin.y + accessoryHeight, all.size.width, all.size.height - accessoryHeight));
}

void UIKeyboard::show(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIResponder>& responder)
{
    // Sliding out still: it turns back from where it is.
    const bool comingBack = state_ == State::Hiding;
    responder_ = responder;
    window_ = window;
    // The panel is made on the first show and reused afterwards.
    if (!panel_) panel_ = UIView::viewWithFrame<UIKeyboardView>(CGRectZero);
    auto accessory = responder->inputAccessoryView();
    // A different old accessory leaves the window; the same one is kept where it is.
    if (accessory_ && accessory_ != accessory) accessory_->removeFromSuperview();
    accessory_ = accessory;
    const CGRect end = shownFrame(*window, accessory_.get());
    // The shown frame moved down until its top meets the window's bottom.
    const CGRect below = CGRectOffset(end, 0, CGRectGetMaxY(window->bounds()) - end.origin.y);
    UIView::performWithoutAnimation([&] {
        // Fresh views start below the window; when coming back, only a new accessory not yet in
        // the window is put below, so it slides up with the rest.
        if (!comingBack)
            place(*window, false);
        else if (accessory_ && accessory_->superview() != window)
            accessory_->setFrame(
                CGRectMake(below.origin.x, below.origin.y, below.size.width, accessory_->frame().size.height));
        // addSubview brings the panel, then the accessory, to the front each time.
        window->addSubview(panel_);
        if (accessory_) window->addSubview(accessory_);
    });
    state_ = State::Showing;
    frame_ = end;
    // Will-show goes out before the slide starts, and its begin frame is always below the window,
    // even when coming back.
    post(UIKeyboardWillShowNotification, below, end);
    slide(below, end, true);
}

void UIKeyboard::hide()
{
    auto window = window_.lock();
    const CGRect begin = frame_;
    CGRect end = frame_;
    // Without a window the end frame stays where the shown frame was.
    end.origin.y = window ? CGRectGetMaxY(window->bounds()) : end.origin.y;
    state_ = State::Hiding;
    frame_ = end;
    post(UIKeyboardWillHideNotification, begin, end);
    slide(begin, end, false);
}

void UIKeyboard::switchTo(const std::shared_ptr<UIResponder>& responder)
{
    auto window = window_.lock();
    auto accessory = responder->inputAccessoryView();
    responder_ = responder;
    // The responder is recorded in every case; no window or the same accessory ends here without
    // moving or posting.
    if (!window || accessory == accessory_) return;
    const CGFloat oldHeight = accessory_ ? accessory_->frame().size.height : 0;
    const CGFloat newHeight = accessory ? accessory->frame().size.height : 0;
    if (accessory_) accessory_->removeFromSuperview();
    accessory_ = accessory;
    // Equal heights: the new accessory takes the old one's place at once, without notifications.
    if (oldHeight == newHeight) {
        UIView::performWithoutAnimation([&] {
            place(*window, true);
            if (accessory_) window->addSubview(accessory_);
        });
        return;
    }
    const CGRect begin = frame_;
    const CGRect end = shownFrame(*window, accessory_.get());
    UIView::performWithoutAnimation([&] {
        // The new accessory starts on top of the panel where it stands now.
        if (accessory_) {
            // The new accessory starts just above the panel's current top, then the slide moves
            // both to the new end frame.
            accessory_->setFrame(
                CGRectMake(begin.origin.x, panel_->frame().origin.y - newHeight, begin.size.width, newHeight));
            window->addSubview(accessory_);
        }
    });
    // Back to Showing, so the slide's completion posts did-show.
    state_ = State::Showing;
    frame_ = end;
    post(UIKeyboardWillShowNotification, begin, end);
    slide(begin, end, true);
}

void UIKeyboard::slide(CGRect begin, CGRect end, bool showing)
{
    auto window = window_.lock();
    if (!window) return;
    // Each slide takes a new number; its completion acts only if slides_ still equals it.
    const unsigned slide = ++slides_;
    // Kept so deviceWillTurn can report where an interrupted hide began.
    slideBegin_ = begin;
    // The completion holds only a weak reference and does nothing if the keyboard is gone.
    std::weak_ptr<UIKeyboard> weak = weakSelf<UIKeyboard>();
    UIView::animateWithDuration(
        kAnimationDuration, 0,
        UIViewAnimationOptionAllowUserInteraction | UIViewAnimationOptionBeginFromCurrentState |
            UIViewAnimationOptionCurveEaseInOut,
        [&] { place(*window, showing); },
        [weak, slide, begin, end, showing](bool) {
            auto keyboard = weak.lock();
            // A later slide (or a turn) took over: only its end is reported.
            if (!keyboard || keyboard->slides_ != slide) return;
            if (showing) {
                keyboard->state_ = State::Shown;
                keyboard->post(UIKeyboardDidShowNotification, begin, end);
                return;
            }
            // A finished hide takes the views out and drops the accessory and the responder.
            keyboard->removeViews();
            keyboard->state_ = State::Hidden;
            keyboard->post(UIKeyboardDidHideNotification, begin, end);
        });
}

void UIKeyboard::removeViews()
{
    if (panel_) panel_->removeFromSuperview();
    if (accessory_) accessory_->removeFromSuperview();
    // The panel is kept for the next show; only the accessory and the responder are dropped.
    accessory_ = nullptr;
    responder_.reset();
}

void UIKeyboard::deviceWillTurn()
{
    turning_ = true;
    // turning_ is still set while hidden, so update waits for the turn to end.
    if (state_ == State::Hidden) return;
    // Sliding out already: will-hide has been posted, only its end is left to report.
    CGRect begin = state_ == State::Hiding ? slideBegin_ : frame_, end = frame_;
    if (auto window = window_.lock()) end.origin.y = CGRectGetMaxY(window->bounds());
    if (state_ != State::Hiding) post(UIKeyboardWillHideNotification, begin, end);
    // Voids the completion of any slide under way, so its end is not reported a second time.
    ++slides_;
    removeViews();
    state_ = State::Hidden;
    // The hide is reported as finished at once, with no animation.
    post(UIKeyboardDidHideNotification, begin, end);
}

void UIKeyboard::deviceDidTurn()
{
    turning_ = false;
    update();
}

void UIKeyboard::keepFrontmostIn(UIWindow& window, const UIView* added)
{
    // Only acts for the keyboard's own window, and not when the added view is the panel, the
    // accessory or inside them.
    if (!isVisible() || window_.lock().get() != &window || (added && containsView(*added))) return;
    // Panel first, then the accessory, so the accessory stays above the panel.
    if (panel_) window.bringSubviewToFront(panel_.get());
    if (accessory_) window.bringSubviewToFront(accessory_.get());
}

void UIKeyboard::post(const char* name, CGRect begin, CGRect end) const
{
    // Every notification carries the same four keys; duration and curve are the values slide()
    // animates with.
    Value userInfo = Value::dictionary({
        {UIKeyboardFrameBeginUserInfoKey, Value(NSValue::valueWithCGRect(begin))},
        {UIKeyboardFrameEndUserInfoKey, Value(NSValue::valueWithCGRect(end))},
        {UIKeyboardAnimationDurationUserInfoKey, Value(kAnimationDuration)},
        {UIKeyboardAnimationCurveUserInfoKey, Value(NSInteger(UIViewAnimationCurveEaseInOut))},
    });
    // Posted with no sender object.
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, std::move(userInfo));
}

}  // namespace tessel

// The first responder and the keyboard, as a person meets them through the driver: which
// responder holds the keys, when the keyboard comes and goes, what it tells observers, and what
// it covers.
#include "UIKeyInputTestSupport.h"

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

namespace tessel {

namespace {

using Log = std::vector<std::string>;

// The bar's Done: ends the editing of the view it belongs to.
struct EndEditing {
    // Held weakly, so once the view is gone done() does nothing.
    std::weak_ptr<UIView> view;
    void done()
    {
        // The argument true forces the resign, so a responder that refuses to resign still loses
        // the keys.
        if (auto v = view.lock()) v->endEditing(true);
    }
};

TEST_F(KeyInputTest, BecomingFirstResponderBringsTheKeyboardUpWithItsBar)
{
    auto ending = std::make_shared<EndEditing>();
    auto a = textView("a");
    ending->view = a;
    a->setInputAccessoryView(doneBar(ending, &EndEditing::done));
    // The clock at the start, used to time did-show against the length of the slide.
    const double start = DispatchClock::nowSeconds();

    ASSERT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), a);
    // The delegate's begin comes before the keyboard's will-show. No did-show is posted until the
    // clock moves.
    EXPECT_EQ(log, (Log{"a begin", "will-show"}));
    ASSERT_EQ(notes.size(), 1u);
    // Keyboard and bar together: 216 + 44 points at the bottom of a 320 x 568 window.
    EXPECT_EQ(notes[0].begin, "(0, 568, 320, 260)");
    // The end frame's y is 568 − 260 = 308, so the bar's top edge sits 260 points above the bottom
    // of the window.
    EXPECT_EQ(notes[0].end, "(0, 308, 320, 260)");
    EXPECT_EQ(notes[0].duration, 0.25);
    EXPECT_EQ(notes[0].curve, UIViewAnimationCurveEaseInOut);
    EXPECT_EQ(rectText(UITestDriver::keyboardFrame()), "(0, 308, 320, 260)");

    // Checking 0.24 and then 0.26 seconds brackets the 0.25-second slide, so did-show must come
    // exactly at its end.
    driver.advance(0.24);
    EXPECT_EQ(log.size(), 2u) << "did-show before the slide ended";
    driver.advance(0.02);
    ASSERT_EQ(log, (Log{"a begin", "will-show", "did-show"}));
    // Allows one frame (1/60 s) of lateness.
    EXPECT_NEAR(notes[1].time - start, 0.25, 1.0 / 60);
    EXPECT_EQ(notes[1].end, "(0, 308, 320, 260)");
    auto keyboard = UIKeyboard::sharedKeyboard();
    ASSERT_TRUE(keyboard->panelView());
    // The panel alone is 216 high at 568 − 216 = 352. The 44-point bar sits above it, from 308 to
    // 352.
    EXPECT_EQ(rectText(keyboard->panelView()->frame()), "(0, 352, 320, 216)");
    EXPECT_EQ(window->subviews().back(), a->inputAccessoryView()) << "the bar is the frontmost view";

    // A view added later goes below the keyboard.
    window->addSubview(UIView::viewWithFrame(CGRectMake(0, 0, 320, 568)));
    EXPECT_EQ(window->subviews().back(), a->inputAccessoryView());

    ASSERT_TRUE(driver.tapViewWithLabel("Done"));
    EXPECT_FALSE(a->isFirstResponder());
    // When hiding, the view's end comes before will-hide, which mirrors the order when showing.
    EXPECT_EQ(log, (Log{"a begin", "will-show", "did-show", "a end", "will-hide"}));
    EXPECT_EQ(notes.back().begin, "(0, 308, 320, 260)");
    EXPECT_EQ(notes.back().end, "(0, 568, 320, 260)");
    // 0.3 seconds is longer than the 0.25-second slide, so did-hide has been posted by then.
    driver.advance(0.3);
    EXPECT_EQ(log.back(), "did-hide");
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_TRUE(CGRectIsNull(UITestDriver::keyboardFrame()));
    EXPECT_EQ(keyboard->panelView()->superview(), nullptr);
}

TEST_F(KeyInputTest, OnlyAResponderInAWindowThatCanBecomeOneDoes)
{
    auto loose = UIView::viewWithFrame<UITextView>(CGRectMake(0, 0, 100, 40));
    // The view has no window, so it cannot take the keys.
    EXPECT_FALSE(loose->becomeFirstResponder()) << "outside a window";
    EXPECT_FALSE(loose->isFirstResponder());
    auto plain = UIView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    window->addSubview(plain);
    EXPECT_FALSE(plain->becomeFirstResponder()) << "a plain view takes no keys";
    driver.advance(0.3);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(UIKeyboard::sharedKeyboard()->isVisible());
    // Resigning is refused only by a responder that cannot let go. A view that never held the keys
    // returns true.
    EXPECT_TRUE(plain->resignFirstResponder()) << "one that never was resigns at once";
}

TEST_F(KeyInputTest, SwitchingKeyInputsMovesTheKeyboardOnlyWhenTheBarHeightChanges)
{
    auto ending = std::make_shared<EndEditing>();
    auto a = textView("a"), b = textView("b"), c = textView("c");
    a->setInputAccessoryView(doneBar(ending, &EndEditing::done));
    b->setInputAccessoryView(doneBar(ending, &EndEditing::done));
    c->setInputAccessoryView(doneBar(ending, &EndEditing::done, 60));
    ASSERT_TRUE(a->becomeFirstResponder());
    // Waits out the slide up, then clears the log and notes so that the checks below see only the
    // switch.
    driver.advance(0.3);
    log.clear();
    notes.clear();

    ASSERT_TRUE(b->becomeFirstResponder());
    EXPECT_EQ(log, (Log{"a end", "b begin"}));
    EXPECT_FALSE(a->isFirstResponder());
    auto keyboard = UIKeyboard::sharedKeyboard();
    EXPECT_EQ(keyboard->accessoryView(), b->inputAccessoryView());
    EXPECT_EQ(a->inputAccessoryView()->superview(), nullptr);
    // b's bar is placed at 568 − 216 − 44 = 308, the same place a's bar had, so no notification is
    // needed.
    EXPECT_EQ(rectText(b->inputAccessoryView()->frame()), "(0, 308, 320, 44)");
    driver.advance(0.3);
    EXPECT_EQ(log.size(), 2u) << "the same height posts nothing";

    ASSERT_TRUE(c->becomeFirstResponder());
    EXPECT_EQ(log, (Log{"a end", "b begin", "b end", "c begin", "will-show"}));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].begin, "(0, 308, 320, 260)");
    // The 60-point bar makes the total 216 + 60 = 276, which puts the top at 568 − 276 = 292. The
    // begin frame is the old 260-point frame.
    EXPECT_EQ(notes[0].end, "(0, 292, 320, 276)");
    driver.advance(0.3);
    EXPECT_EQ(log.back(), "did-show");
    EXPECT_EQ(rectText(c->inputAccessoryView()->frame()), "(0, 292, 320, 60)");
}

TEST_F(KeyInputTest, BecomingFailsWhileTheCurrentResponderRefusesToResign)
{
    auto clinging = textView("clinging", nullptr, UIView::viewWithFrame<ClingingTextView>(CGRectMake(0, 0, 100, 40)));
    auto other = textView("other");
    ASSERT_TRUE(clinging->becomeFirstResponder());
    // This fails because the current responder refuses to resign. Neither the log nor the
    // notifications change.
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_FALSE(clinging->resignFirstResponder());
    EXPECT_TRUE(clinging->isFirstResponder());
    EXPECT_EQ(log, (Log{"clinging begin", "will-show"}));

    // endEditing asks, unless forced; on a view outside it, it asks nothing.
    EXPECT_TRUE(other->endEditing(true));
    EXPECT_TRUE(clinging->isFirstResponder());
    // Without forcing, the window asks the clinging view, which says no, so the call returns
    // false.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(clinging->isFirstResponder());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(clinging->isFirstResponder());
    EXPECT_EQ(log.back(), "will-hide");
}

TEST_F(KeyInputTest, AResponderLeavingItsWindowResignsAndTheKeyboardGoes)
{
    auto box = UIView::viewWithFrame(CGRectMake(0, 0, 320, 200));
    auto other = UIView::viewWithFrame(CGRectMake(0, 300, 320, 100));
    window->addSubview(box);
    window->addSubview(other);
    auto a = textView("a", box);
    ASSERT_TRUE(a->becomeFirstResponder());
    driver.advance(0.3);

    // Moving inside the window keeps it.
    other->addSubview(a);
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(log, (Log{"a begin", "will-show", "did-show"}));

    // Removing `other` takes `a` out of the window with it, and that resigns `a`.
    other->removeFromSuperview();
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(log, (Log{"a begin", "will-show", "did-show", "a end", "will-hide"}));
    driver.advance(0.3);
    EXPECT_EQ(log.back(), "did-hide");
    EXPECT_FALSE(UIKeyboard::sharedKeyboard()->isVisible());
}

TEST_F(KeyInputTest, EndEditingResignsTheResponderInsideTheView)
{
    auto box = UIView::viewWithFrame(CGRectMake(0, 0, 320, 200));
    auto sibling = UIView::viewWithFrame(CGRectMake(0, 300, 320, 100));
    window->addSubview(box);
    window->addSubview(sibling);
    auto a = textView("a", box);
    ASSERT_TRUE(a->becomeFirstResponder());
    // `a` is not inside the sibling, so nothing is asked and the call still returns true.
    EXPECT_TRUE(sibling->endEditing(false));
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(box->endEditing(false));
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(log, (Log{"a begin", "will-show", "a end", "will-hide"}));
    // Hidden before its slide up ended: only the last slide's end is reported.
    driver.advance(0.5);
    EXPECT_EQ(log, (Log{"a begin", "will-show", "a end", "will-hide", "did-hide"}));
}

// A turn hides the keyboard at once, before the controllers hear of it, and brings it back at the
// new size once the turn has ended.
TEST_F(KeyInputTest, ADeviceTurnHidesTheKeyboardAndShowsItAgainAtTheNewSize)
{
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGSize screen;
        const char* portrait;   // keyboard and 44-point bar, shown in portrait
        const char* landscape;  // after the turn
    };
    // Landscape on the phone is 568 by 320. The keyboard and bar take 206 points, so the top is
    // 320 − 206 = 114. On the pad, 308 points in portrait becomes 396 in landscape, with a top of
    // 768 − 396 = 372.
    const Case cases[] = {
        {UIUserInterfaceIdiomPhone, CGSizeMake(320, 568), "(0, 308, 320, 260)", "(0, 114, 568, 206)"},
        {UIUserInterfaceIdiomPad, CGSizeMake(768, 1024), "(0, 716, 768, 308)", "(0, 372, 1024, 396)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portrait);
        // Each case sets its own idiom and screen and makes a new key window, so the window from
        // SetUp is not reused.
        PlatformSettings::setInterfaceIdiom(c.idiom);
        PlatformSettings::setScreenSize(float(c.screen.width), float(c.screen.height));
        auto app = UIApplication::sharedApplication();
        app->setStatusBarOrientation(UIInterfaceOrientationPortrait);
        window = UIWindow::window();
        window->makeKeyAndVisible();
        auto ending = std::make_shared<EndEditing>();
        auto a = textView("a");
        a->setInputAccessoryView(doneBar(ending, &EndEditing::done));
        ASSERT_TRUE(a->becomeFirstResponder());
        driver.advance(0.3);
        EXPECT_EQ(notes.back().end, c.portrait);
        log.clear();
        notes.clear();

        // A 0.3-second turn. The hide is reported at once, because both will-hide and did-hide are
        // already in the log.
        ASSERT_TRUE(app->turnDeviceToOrientation(UIInterfaceOrientationLandscapeLeft, 0.3));
        EXPECT_EQ(log, (Log{"will-hide", "did-hide"}));
        EXPECT_FALSE(UIKeyboard::sharedKeyboard()->isVisible());
        EXPECT_TRUE(a->isFirstResponder()) << "the responder keeps the keys through the turn";
        // 0.32 seconds is just past the end of the turn. will-show comes then, and did-show
        // follows after the next 0.3-second slide.
        driver.advance(0.32);
        EXPECT_EQ(log, (Log{"will-hide", "did-hide", "will-show"}));
        driver.advance(0.3);
        EXPECT_EQ(log, (Log{"will-hide", "did-hide", "will-show", "did-show"}));
        EXPECT_EQ(notes.back().end, c.landscape);
        // Only the first 12 characters are compared: the origin and the start of the width. The
        // bar's height differs from the keyboard's.
        EXPECT_EQ(rectText(a->inputAccessoryView()->frame()).substr(0, 12), std::string(c.landscape).substr(0, 12));

        // Ends the editing and turns back to portrait, so the next case starts from a portrait
        // window with no keyboard.
        ASSERT_TRUE(window->endEditing(true));
        driver.advance(0.3);
        ASSERT_TRUE(app->turnDeviceToOrientation(UIInterfaceOrientationPortrait, 0.3));
        driver.advance(0.35);
        log.clear();
        notes.clear();
    }
}

// ---- The driver and the keyboard ----

class RecordingButton : public UIButton {
public:
    using UIButton::UIButton;
    // Where each touch began, in window coordinates.
    std::vector<CGPoint> downs;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override
    {
        // Records only the first touch in the set.
        downs.push_back((*touches.begin())->locationInView(nullptr));
        UIButton::touchesBegan(touches, event);
    }
};

TEST_F(KeyInputTest, TheDriverFindsNothingUnderTheKeyboardAndTapsAViewAboveItsEdge)
{
    auto label = [&](CGRect frame, const std::string& text) {
        auto view = UIView::viewWithFrame<UILabel>(frame);
        view->setText(text);
        window->addSubview(view);
        return view;
    };
    // The label spans y 400 to 430, all below the keyboard's top at 352.
    label(CGRectMake(0, 400, 200, 30), "Under");
    // The button spans y 320 to 380, so only its top 32 points are above the keyboard.
    auto partly = UIView::viewWithFrame<RecordingButton>(CGRectMake(0, 320, 200, 60));
    partly->setTitle("Partly", UIControlStateNormal);
    window->addSubview(partly);
    auto a = textView("a");
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Under"));

    ASSERT_TRUE(a->becomeFirstResponder());
    driver.advance(0.3);
    // The keyboard's top edge is at 568 - 216 = 352.
    EXPECT_FALSE(UITestDriver::visibleViewWithLabel("Under"));
    EXPECT_EQ(rectText(UITestDriver::visibleRect(*partly)), "(0, 320, 200, 32)");
    ASSERT_TRUE(driver.tapViewWithLabel("Partly"));
    ASSERT_EQ(partly->downs.size(), 1u);
    // The driver taps the middle of the visible part: 320 + 32 / 2 = 336.
    EXPECT_EQ(partly->downs[0].y, 336) << "tapped in its part above the keyboard";

    // Touches on the keyboard reach nothing under it.
    driver.tap(CGPointMake(100, 370));
    EXPECT_EQ(partly->downs.size(), 1u);

    ASSERT_TRUE(a->resignFirstResponder());
    driver.advance(0.3);
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Under"));
}

TEST_F(KeyInputTest, KeysWithoutAKeyInputFirstResponderTypeNothing)
{
    auto a = textView("a");
    const double before = DispatchClock::nowSeconds();
    // With no first responder, each key call returns false.
    EXPECT_FALSE(driver.typeText("abc"));
    EXPECT_FALSE(driver.pressReturn());
    EXPECT_FALSE(driver.pressBackspace());
    EXPECT_EQ(DispatchClock::nowSeconds(), before) << "no key pressed, no time spent";
    EXPECT_EQ(a->text(), "");

    ASSERT_TRUE(a->becomeFirstResponder());
    // One bad byte rejects the whole string. Even the leading "a" is not typed.
    EXPECT_FALSE(driver.typeText("a\xff")) << "ill-formed UTF-8";
    EXPECT_EQ(a->text(), "");
    EXPECT_TRUE(driver.typeText("ab"));
    // Two keys at one frame each take 2/60 s, counted from `before`.
    EXPECT_NEAR(DispatchClock::nowSeconds() - before, 2.0 / 60, 1e-6) << "one key a frame";
    EXPECT_TRUE(driver.pressReturn());
    EXPECT_TRUE(driver.pressBackspace());
    EXPECT_TRUE(driver.pressBackspace());
    // With the default sentence capitalisation, "ab" types as "Ab". Return makes it "Ab\n", and
    // the two backspaces leave "A".
    EXPECT_EQ(a->text(), "A") << "sentences: the first letter capitalised";
}

}  // namespace

}  // namespace tessel

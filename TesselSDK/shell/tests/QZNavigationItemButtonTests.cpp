// The themed bar button: its size, where its background and title sit on each system, its
// images per style, and its colours read from the theme without complaint.

#include "Foundation/NSLogCapture.h"
#include "QZShellTestSupport.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"
#include "UIKit/UIStringDrawing.h"

namespace tessel {

namespace {

using QZNavigationItemButtonTest = QZShellTest;

// Short or empty titles get a floor width per style (56 for Cancel and Apply, 44 for the gallery
// style). A title measured wider than that gives its measured width plus 16. The height is 30 in
// every case.
TEST_F(QZNavigationItemButtonTest, SizeFollowsTheTitleWithAFloorPerStyle)
{
    // The title is long enough to exceed every floor in the table, so the cases using it test
    // widening rather than the floor.
    const std::string longTitle = "Apply the whole edit";
    // This button exists only to read the font the button gives its title, so that the expected
    // widths are measured in that same font.
    auto probe = QZNavigationItemButton::buttonWithTitle(longTitle, QZNavigationItemButtonStyleApply);
    auto font = probe->titleLabel()->font();
    // The font is pinned first, so a change of font stops the test here instead of producing
    // widths that are off for an unclear reason.
    ASSERT_EQ(font->fontName(), UIFont::boldSystemFontOfSize(12)->fontName());
    ASSERT_EQ(font->pointSize(), 12);
    // The width is measured at run time rather than written as a constant, so the expectations
    // follow the platform's text metrics.
    const CGFloat longWidth = sizeWithFont(longTitle, font).width;
    // Above 40, the long title plus 16 is more than 56, the largest floor used, so both long-title
    // cases really widen the button.
    ASSERT_GT(longWidth, 40);  // long enough to widen the button

    struct Case {
        QZNavigationItemButtonStyle style;
        std::string title;
        CGFloat width;
    };
    for (const Case& c :
         {Case{QZNavigationItemButtonStyleCancel, "", 56}, Case{QZNavigationItemButtonStyleGalleryCamera, "", 44},
          Case{QZNavigationItemButtonStyleApply, "OK", 56},
          Case{QZNavigationItemButtonStyleBack, longTitle, longWidth + 16},
          Case{QZNavigationItemButtonStyleGalleryCamera, longTitle, longWidth + 16}}) {
        // This labels any failure with the style's number and the title.
        SCOPED_TRACE(std::to_string(c.style) + " '" + c.title + "'");
        auto button = QZNavigationItemButton::buttonWithTitle(c.title, c.style);
        EXPECT_TRUE(CGSizeEqualToSize(button->bounds().size, CGSizeMake(c.width, 30)));
        EXPECT_EQ(button->title(), c.title);
    }
}

// From 7.0 on, the background is offset by +10 for Apply and Restore and by -10 for every other
// style. On 6.1, or when editor.usingIOS6SDK is set, it is not shifted.
TEST_F(QZNavigationItemButtonTest, TheBackgroundLeansOutwardsFromSystemVersion7)
{
    struct Case {
        QZNavigationItemButtonStyle style;
        const char* systemVersion;
        bool usingOldSDK;
        CGFloat shift;
    };
    // The 7.1 case shows that versions above 7.0 lean too, not just 7.0 itself.
    const std::vector<Case> cases{
        {QZNavigationItemButtonStyleApply, "7.0", false, 10},
        {QZNavigationItemButtonStyleRestore, "7.0", false, 10},
        {QZNavigationItemButtonStyleCancel, "7.0", false, -10},
        {QZNavigationItemButtonStyleBack, "7.0", false, -10},
        {QZNavigationItemButtonStyleCameraCancel, "7.1", false, -10},
        {QZNavigationItemButtonStyleGalleryCamera, "7.0", false, -10},
        {QZNavigationItemButtonStyleApply, "6.1", false, 0},
        {QZNavigationItemButtonStyleBack, "6.1", false, 0},
        {QZNavigationItemButtonStyleApply, "7.0", true, 0},
        {QZNavigationItemButtonStyleCancel, "7.0", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " on " + c.systemVersion + (c.usingOldSDK ? " with the old SDK" : ""));
        // Both settings are made before the button is built, because its frames are checked
        // straight after creation.
        PlatformSettings::setSystemVersion(c.systemVersion);
        QZPhotoEditorCustomization::setOptionValue(c.usingOldSDK, "editor.usingIOS6SDK");
        auto button = QZNavigationItemButton::buttonWithTitle("Done", c.style);
        // The expected frame is the button's bounds moved sideways by the shift. For example, a
        // 56-wide Apply button on 7.0 expects an image frame at x = 10.
        const CGRect expected = CGRectOffset(button->bounds(), c.shift, 0);
        EXPECT_TRUE(CGRectEqualToRect(button->imageView()->frame(), expected));
        // Only the gallery style has an icon view (see the next test); when present, it must share
        // the background's frame.
        if (button->iconView()) {
            EXPECT_TRUE(CGRectEqualToRect(button->iconView()->frame(), expected));
        }
        CGRect title = expected;
        // The Back style's title starts 5 further right and is 5 narrower, so its right edge stays
        // with the background. On 7.0 that puts it at x = -10 + 5 = -5.
        if (c.style == QZNavigationItemButtonStyleBack) title.origin.x += 5, title.size.width -= 5;
        EXPECT_TRUE(CGRectEqualToRect(button->titleLabel()->frame(), title));
    }
}

TEST_F(QZNavigationItemButtonTest, EachStyleHasItsImagesAndColoursWithoutComplaint)
{
    // The capture spans the whole test, so any log line from building a button or reading a theme
    // colour fails the check near its end.
    NSLogCapture log;
    // This covers every style value from 0 up to the gallery style, the last one with images.
    for (QZNavigationItemButtonStyle style = 0; style <= QZNavigationItemButtonStyleGalleryCamera; ++style) {
        SCOPED_TRACE(style);
        auto button = QZNavigationItemButton::buttonWithTitle("Edit", style);
        ASSERT_TRUE(button->imageView()->image());
        ASSERT_TRUE(button->imageView()->highlightedImage());
        // The icon view is present for the gallery style and absent for every other style.
        EXPECT_EQ(button->iconView() != nullptr, style == QZNavigationItemButtonStyleGalleryCamera);
        EXPECT_FALSE(button->isOpaque());
        EXPECT_FALSE(button->backgroundColor());
        // A pressed button shows its pressed look.
        button->setHighlighted(true);
        // Highlighting the button passes the pressed state on to both the background image view
        // and the title label.
        EXPECT_TRUE(button->imageView()->isHighlighted());
        EXPECT_TRUE(button->titleLabel()->isHighlighted());
    }
    auto apply = QZNavigationItemButton::buttonWithTitle("Done", QZNavigationItemButtonStyleApply);
    auto restore = QZNavigationItemButton::buttonWithTitle("Restore", QZNavigationItemButtonStyleRestore);
    EXPECT_TRUE(apply->titleLabel()->highlightedTextColor()->isEqual(
        *QZPhotoEditorCustomization::colorOptionValueForKey("editor.applyButtonHighlightedTextColor")));
    // Restore reads its default text colour from the Apply key, so the two styles share that theme
    // colour.
    EXPECT_TRUE(restore->titleLabel()->textColor()->isEqual(
        *QZPhotoEditorCustomization::colorOptionValueForKey("editor.applyButtonDefaultTextColor")));
    // The streamed message is evaluated only when the check fails, so front() is called only when
    // there is at least one line; it prints the first complaint.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // The camera icon sits in the gallery style's button; a style past the table has no image.
    EXPECT_TRUE(
        QZNavigationItemButton::buttonWithTitle("", QZNavigationItemButtonStyleGalleryCamera)->iconView()->image());
    // Both image getters are static and give null for this value rather than failing.
    EXPECT_FALSE(QZNavigationItemButton::defaultImageForStyle(7));
    EXPECT_FALSE(QZNavigationItemButton::highlightedImageForStyle(7));
    auto back = QZNavigationItemButton::defaultImageForStyle(QZNavigationItemButtonStyleBack);
    // The left cap is wider than the right, so a widened Back button stretches only the middle of
    // its image.
    EXPECT_EQ(back->capInsets().left, 14);
    EXPECT_EQ(back->capInsets().right, 10);
}

TEST_F(QZNavigationItemButtonTest, ATargetHearsEachTapInside)
{
    struct Target {
        int taps = 0;
        void tapped(QZNavigationItemButton*) { ++taps; }
    };
    // The target is shared because this is the form in which the factory takes it, together with a
    // member function.
    auto target = std::make_shared<Target>();
    auto button =
        QZNavigationItemButton::buttonWithTitle("Done", QZNavigationItemButtonStyleApply, target, &Target::tapped);
    button->setCenter(CGPointMake(160, 240));
    // The button is placed in the window so that the driver's tap lands on it.
    window_->addSubview(button);
    driver_.tap(*button, 1);
    // The virtual clock moves between the two taps so that they are separate touches; each one
    // must reach the target.
    driver_.advance(0.4);
    driver_.tap(*button, 1);
    EXPECT_EQ(target->taps, 2);
}

// Done while the photo is not ready shows its disabled state: faded, and deaf to taps. A button
// disabled without that wish (a tool's Apply while it renders) looks as it did; either way the
// look follows the state both ways.
TEST_F(QZNavigationItemButtonTest, ItFadesWhileDisabledOnlyWhenItShowsItsDisabledState)
{
    // The button fades only when it both shows its disabled state and is disabled. Being disabled
    // alone blocks taps but keeps full opacity.
    const struct {
        bool showsDisabledState, enabled;
        bool faded;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.showsDisabledState) + " " + std::to_string(c.enabled));
        // Both orders of the two setters are tried, so the look must follow whichever of them is
        // called last.
        for (const bool enabledFirst : {true, false}) {
            struct Target {
                int taps = 0;
                void tapped(QZNavigationItemButton*) { ++taps; }
            };
            auto target = std::make_shared<Target>();
            auto button = QZNavigationItemButton::buttonWithTitle("Done", QZNavigationItemButtonStyleApply, target,
                                                                  &Target::tapped);
            if (enabledFirst) button->setEnabled(c.enabled);
            button->setShowsDisabledState(c.showsDisabledState);
            if (!enabledFirst) button->setEnabled(c.enabled);
            // 0.4 is the faded alpha, applied to both the background and the title.
            const CGFloat expected = c.faded ? 0.4f : 1;
            EXPECT_FLOAT_EQ(button->imageView()->alpha(), expected);
            EXPECT_FLOAT_EQ(button->titleLabel()->alpha(), expected);
            button->setCenter(CGPointMake(160, 240));
            window_->addSubview(button);
            driver_.tap(*button, 1);
            // Taps reach the target exactly when the button is enabled, whether or not it shows
            // its disabled state.
            EXPECT_EQ(target->taps, c.enabled ? 1 : 0);
            // Each button is removed so that the next one, placed at the same centre, is the only
            // one under the tap.
            button->removeFromSuperview();
        }
    }
}

}  // namespace

}  // namespace tessel

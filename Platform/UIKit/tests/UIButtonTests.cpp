/*
 * Checks that each UIButton state without its own image, title or shadow colour falls back to the
 * normal state's, and that a finger held down shows the highlighted look. A lift inside fires the
 * TouchUpInside target, and a disabled button ignores taps. The image and title lie side by side,
 * centred together over a background stretched to the bounds, and the snapshot's pixels are
 * checked to confirm it. Each test makes its own UITestDriver, so the clock runs on virtual time
 * while the button is touched and drawn.
 */
#include "UIKit/UIButton.h"
#include "UIKit/testing/UITestDriver.h"
#include "UIKitTestSupport.h"
#include "UITouchTestSupport.h"

#include <gtest/gtest.h>

namespace tessel {

namespace {

// Fills `height` rows of `width` pixels with one colour and wraps them in a UIImage; the local
// CGImage reference is released once the UIImage has been made from it.
std::shared_ptr<UIImage> solidImage(size_t width, size_t height, RGBA colour)
{
    CGImageRef cg = makeImage(std::vector<std::vector<RGBA>>(height, std::vector<RGBA>(width, colour)));
    auto image = UIImage::imageWithCGImage(cg);
    CGImageRelease(cg);
    return image;
}

// Target for TouchUpInside; `count` tells how many presses reached it.
struct Presses {
    int count = 0;
    void pressed(UIButton*) { ++count; }
};

TEST(UIButtonTest, EachStateFallsBackToTheNormalLookAndTouchesShowTheHighlightedOne)
{
    UITestDriver driver;
    auto window = keyWindow();
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(40, 40, 200, 60));
    window->addSubview(button);
    // The colours differ, so the image shown can be told apart. Only the normal and highlighted
    // images and a normal background are set, so every other state falls back to these.
    auto normal = solidImage(20, 20, {255, 0, 0, 255}), pressed = solidImage(20, 20, {0, 0, 255, 255});
    auto backing = solidImage(10, 10, {0, 255, 0, 255});
    button->setImage(normal, UIControlStateNormal);
    button->setImage(pressed, UIControlStateHighlighted);
    button->setBackgroundImage(backing, UIControlStateNormal);
    button->setTitle("Done", UIControlStateNormal);
    button->setTitle("Off", UIControlStateDisabled);
    button->setTitleColor(UIColor::redColor(), UIControlStateHighlighted);
    auto presses = std::make_shared<Presses>();
    button->addTarget(presses, &Presses::pressed, UIControlEventTouchUpInside);

    EXPECT_EQ(button->currentImage(), normal);
    EXPECT_EQ(button->titleLabel()->text(), "Done");
    // No title colour is set for the normal state, so the label shows white.
    EXPECT_TRUE(button->titleLabel()->textColor()->isEqual(*UIColor::whiteColor()));
    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), normal) << "no selected image: the normal one";
    EXPECT_EQ(button->currentBackgroundImage(), backing);
    button->setSelected(false);

    // A raw touchDown turns the run loop once and leaves the finger down, so the button stays
    // highlighted. It shows the highlighted image and the red title colour, but still the text
    // "Done", since no highlighted title was set.
    driver.touchDown(0, UITestDriver::windowPoint(*button));
    EXPECT_EQ(button->imageView()->image(), pressed);
    EXPECT_TRUE(button->titleLabel()->textColor()->isEqual(*UIColor::redColor()));
    EXPECT_EQ(button->titleLabel()->text(), "Done");
    // Lifting at the same point counts as inside, so this is one press.
    driver.touchUp(0, UITestDriver::windowPoint(*button));
    EXPECT_EQ(button->imageView()->image(), normal);
    EXPECT_EQ(presses->count, 1);

    // Disabled, the button shows its disabled title, and a full tap (down and up) reaches no
    // target, so the count stays at 1.
    button->setEnabled(false);
    EXPECT_EQ(button->titleLabel()->text(), "Off");
    driver.tap(*button);
    EXPECT_EQ(presses->count, 1);
}

TEST(UIButtonTest, TheBackgroundFillsAndTheContentIsCentred)
{
    UITestDriver driver;
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 200, 60));
    button->setImage(solidImage(20, 30, {255, 0, 0, 255}), UIControlStateNormal);
    button->setBackgroundImage(solidImage(4, 4, {0, 255, 0, 255}), UIControlStateNormal);
    button->setTitle("Title", UIControlStateNormal);
    button->layoutIfNeeded();
    CGRect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    EXPECT_EQ(image.size.width, 20);
    // The image is 30 points tall in a 60-point button, so it is centred vertically at (60 - 30) /
    // 2 = 15.
    EXPECT_EQ(image.origin.y, 15);
    EXPECT_EQ(title.origin.x, CGRectGetMaxX(image)) << "side by side";
    // Image and title are centred as one block: the left gap equals the right gap, to within a
    // point for rounding.
    EXPECT_NEAR(image.origin.x, 200 - CGRectGetMaxX(title), 1) << "centred as one";
    EXPECT_GT(title.size.width, 0);

    // Drawn: the background stretched over the bounds, the red image over it.
    auto snapshot = UITestDriver::snapshot(*button);
    // Snapshot pixels are device pixels, so points are multiplied by `scale`. Point (2, 2) lies in
    // the margin left of the image and shows the green 4×4 background stretched over it. The
    // image's middle column (origin.x + 10) at y 30 is red.
    CGImageRef pixels = snapshot->CGImage();
    CGFloat scale = snapshot->scale();
    EXPECT_EQ(pixelOf(pixels, size_t(2 * scale), size_t(2 * scale)), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixelOf(pixels, size_t((image.origin.x + 10) * scale), size_t(30 * scale)), (RGBA{255, 0, 0, 255}));
    // The fitting width is the image's 20 plus the title's width, with no padding between or
    // around them.
    CGSize fits = button->sizeThatFits(CGSizeMake(1000, 1000));
    EXPECT_EQ(fits.width, 20 + title.size.width);
}

TEST(UIButtonTest, TheTitleShadowTakesTheStatesColourAndTheLabelsOffset)
{
    UITestDriver driver;
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // The title label has no shadow colour until one is set for a state.
    EXPECT_FALSE(button->titleLabel()->shadowColor());  // none until set
    auto soft = UIColor::colorWithWhite(0, 0.5f), strong = UIColor::blackColor();
    button->setTitleShadowColor(soft, UIControlStateNormal);
    button->setTitleShadowColor(strong, UIControlStateHighlighted);
    // The offset is set on the label itself and stays through every state change; only the colour
    // follows the state.
    button->titleLabel()->setShadowOffset(CGSizeMake(0, 1));
    button->setTitle("Download", UIControlStateNormal);
    EXPECT_EQ(button->titleLabel()->shadowColor(), soft);
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->shadowColor(), strong);
    button->setHighlighted(false);
    // No disabled shadow colour was set, so the disabled state falls back to the normal state's
    // soft colour.
    button->setEnabled(false);
    EXPECT_EQ(button->titleShadowColorForState(UIControlStateDisabled), soft);  // falls back to normal
    EXPECT_EQ(button->titleLabel()->shadowColor(), soft);
    EXPECT_TRUE(CGSizeEqualToSize(button->titleLabel()->shadowOffset(), CGSizeMake(0, 1)));
}

}  // namespace

}  // namespace tessel

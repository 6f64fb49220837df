// The navigation item and its quick-launch title view on the virtual clock, and a screen's title
// reaching the bar.

#include "Foundation/NSLogCapture.h"
#include "QZShellTestSupport.h"
#include "QuartzCore/CALayer.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/shell/QZNavigationBar.h"
#include "TesselSDK/shell/QZNavigationItem.h"
#include "TesselSDK/shell/QZViewController.h"
#include "UIKit/UIImageView.h"

namespace tessel {

namespace {

using QZNavigationItemTest = QZShellTest;

// This is the centre of the 200 × 30 title view: (200 / 2, 30 / 2).
const CGPoint kCentre = CGPointMake(100, 15);

// This gives null when the item's title view is not the quick-launch kind, which the callers'
// ASSERT catches.
std::shared_ptr<QZQuickLaunchTitleView> titleViewOf(const QZNavigationItem& item)
{
    return std::dynamic_pointer_cast<QZQuickLaunchTitleView>(item.titleView());
}

// What the title view shows: "label:TEXT" or "image".
std::string shown(const QZQuickLaunchTitleView& view)
{
    // The label is checked before the image view, and anything else reads as "nothing".
    if (auto label = std::dynamic_pointer_cast<UILabel>(view.titleView())) return "label:" + label->text();
    return std::dynamic_pointer_cast<UIImageView>(view.titleView()) ? "image" : "nothing";
}

TEST_F(QZNavigationItemTest, TheTitleViewPicksALabelOrTheLogoByTitle)
{
    auto item = UINavigationItem::make<QZNavigationItem>();
    auto view = titleViewOf(*item);
    ASSERT_TRUE(view);
    EXPECT_EQ(view, item->quickLaunchTitle());
    // The view clips to its bounds, which hides the edit button while it waits 30 points above the
    // centre, outside the 30-high view.
    EXPECT_TRUE(CGSizeEqualToSize(view->bounds().size, CGSizeMake(200, 30)));
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(shown(*view), "label:");  // the first nil after creation

    // A null title swaps in the logo image.
    view->setTitle(std::nullopt);
    EXPECT_EQ(shown(*view), "image");
    auto logo = view->titleView();
    view->setTitle(std::nullopt);
    // A second null keeps the same logo object, so repeated null titles do not rebuild the view.
    EXPECT_EQ(view->titleView(), logo);  // not rebuilt
    EXPECT_FALSE(view->textColor());     // the logo has no text colour
    view->setTitle("");
    EXPECT_EQ(shown(*view), "label:");
    // Going back to a label takes the logo out of the view hierarchy.
    EXPECT_FALSE(logo->superview());
    view->setTitle("Crop");
    EXPECT_EQ(shown(*view), "label:Crop");
    EXPECT_EQ(view->titleView()->bounds().size.height, 30);
    // The label is as tall as the view and centred in it.
    EXPECT_TRUE(CGPointEqualToPoint(view->titleView()->center(), kCentre));

    // A title given when the item is made reaches the title view too.
    auto titled = UINavigationItem::makeWithTitle<QZNavigationItem>("Adjust");
    EXPECT_EQ(shown(*titleViewOf(*titled)), "label:Adjust");
}

TEST_F(QZNavigationItemTest, SetTitleRemembersAndShowsUnlessInQuickLaunchStyle)
{
    auto item = UINavigationItem::make<QZNavigationItem>();
    item->setTitle("Enhance");
    EXPECT_EQ(item->currentTitle(), "Enhance");
    // setTitle stores the text in currentTitle and the title view, leaving the platform's own
    // title empty.
    EXPECT_EQ(item->title(), "");  // the platform title stays
    EXPECT_EQ(shown(*titleViewOf(*item)), "label:Enhance");

    // Quick-launch style shows the logo whatever the title is. The remembered title comes back as
    // a label once the style is turned off.
    item->setQuickLaunchStyle(true);
    EXPECT_EQ(shown(*titleViewOf(*item)), "image");
    item->setTitle("Sharpness");
    EXPECT_EQ(item->currentTitle(), "Sharpness");
    EXPECT_EQ(shown(*titleViewOf(*item)), "image");
    item->setQuickLaunchStyle(false);
    EXPECT_EQ(shown(*titleViewOf(*item)), "label:Sharpness");
}

TEST_F(QZNavigationItemTest, NilColoursSetTheThemeColours)
{
    NSLogCapture log;
    auto item = UINavigationItem::make<QZNavigationItem>();
    item->setTitle("Crop");
    item->setTextColor(UIColor::redColor());
    item->setTextShadowColor(UIColor::blueColor());
    EXPECT_TRUE(item->textColor()->isEqual(*UIColor::redColor()));
    // Passing null resets each colour to its theme value rather than leaving no colour.
    item->setTextColor(nullptr);
    item->setTextShadowColor(nullptr);
    auto theme = QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor");
    auto themeShadow = QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor");
    ASSERT_TRUE(item->textColor());
    EXPECT_TRUE(item->textColor()->isEqual(*theme));
    EXPECT_TRUE(item->textShadowColor()->isEqual(*themeShadow));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// The edit button waits 30 above the centre, starts a 0.3 s slide at 1 s, and rests at the centre
// by 1.35 s. By then the logo has moved 30 below the centre.
TEST_F(QZNavigationItemTest, QuickLaunchSlidesTheEditButtonInAfterASecond)
{
    auto item = UINavigationItem::make<QZNavigationItem>();
    auto view = titleViewOf(*item);
    item->setQuickLaunchStyle(true);
    auto edit = view->editButton();
    EXPECT_EQ(edit->title(), "Edit Photo");
    EXPECT_EQ(edit->style(), QZNavigationItemButtonStyleCancel);
    EXPECT_EQ(shown(*view), "image");
    EXPECT_EQ(view->titleView()->bounds().size.height, 30);
    const CGPoint above = CGPointMake(kCentre.x, kCentre.y - 30), below = CGPointMake(kCentre.x, kCentre.y + 30);
    EXPECT_TRUE(CGPointEqualToPoint(edit->center(), above));

    driver_.advance(0.9);
    EXPECT_TRUE(CGPointEqualToPoint(edit->center(), above));
    EXPECT_TRUE(CGPointEqualToPoint(view->titleView()->center(), kCentre));
    driver_.advance(0.25);  // 1.15 s: half way through the 0.3 s slide
    // The presentation layer gives the position on screen in mid-animation, which is what shows
    // the slide is under way.
    const CGFloat halfWay = edit->layer()->presentationLayer()->position().y;
    EXPECT_GT(halfWay, above.y);
    EXPECT_LT(halfWay, kCentre.y);
    driver_.advance(0.2);
    EXPECT_TRUE(CGPointEqualToPoint(edit->center(), kCentre));
    // Once the slide is over, the on-screen position agrees with the model centre.
    EXPECT_EQ(edit->layer()->presentationLayer()->position().y, kCentre.y);
    EXPECT_TRUE(CGPointEqualToPoint(view->titleView()->center(), below));
}

TEST_F(QZNavigationItemTest, TheEditButtonsTargetHearsTapsUntilRemoved)
{
    struct Target {
        int taps = 0;
        void edit() { ++taps; }
    };
    auto target = std::make_shared<Target>();
    // The bar sits below a 20-point strip at the top of the window.
    auto bar = UIView::viewWithFrame<QZNavigationBar>(CGRectMake(0, 20, 320, 44));
    window_->addSubview(bar);
    auto item = UINavigationItem::make<QZNavigationItem>();
    item->addTarget(target, &Target::edit);
    item->setQuickLaunchStyle(true);
    bar->pushNavigationItem(item, false);
    // At 1.4 s the slide has ended, so the tap finds the edit button at rest.
    driver_.advance(1.4);
    auto edit = titleViewOf(*item)->editButton();
    driver_.tap(*edit);
    EXPECT_EQ(target->taps, 1);
    driver_.advance(0.5);
    // After this, taps still land on the button but no longer reach the target.
    item->removeAllTargets();
    driver_.tap(*edit);
    EXPECT_EQ(target->taps, 1);
}

TEST_F(QZNavigationItemTest, AScreenTitledBeforeItsViewLoadsShowsTheTitleInTheBar)
{
    auto screen = UIViewController::make<QZViewController>();
    // The title is set before the screen's view has loaded.
    screen->setTitle("Orientation");
    auto item = std::dynamic_pointer_cast<QZNavigationItem>(screen->navigationItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(screen->navigationItem(), item);
    // The screen's navigation item is a QZNavigationItem and is the same object as its custom
    // item.
    EXPECT_EQ(item, screen->customNavigationItem());
    EXPECT_TRUE(item->navigationTitleColor()->isEqual(*UIColor::whiteColor()));

    auto bar = UIView::viewWithFrame<QZNavigationBar>(CGRectMake(0, 20, 320, 44));
    window_->addSubview(bar);
    bar->pushNavigationItem(screen->navigationItem(), false);
    // Until the view loads, the bar shows an empty label.
    EXPECT_EQ(shown(*titleViewOf(*item)), "label:");
    // Loading the view is what carries the early title into the title view.
    screen->view();
    bar->layoutIfNeeded();
    auto titleView = titleViewOf(*item);
    EXPECT_EQ(titleView->superview(), bar);
    EXPECT_EQ(shown(*titleView), "label:Orientation");
    // (160, 22) is the centre of the 320 × 44 bar in the bar's own coordinates.
    EXPECT_TRUE(CGPointEqualToPoint(titleView->center(), CGPointMake(160, 22)));
}

}  // namespace

}  // namespace tessel

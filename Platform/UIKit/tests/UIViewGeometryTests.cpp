/*
 * Checks UIView geometry against fixed numbers: how autoresizing shares a parent's size change
 * among a child's flexible parts, how point and rect conversion and hit testing pass through
 * rotated views, which views hit testing skips, how repeated layout and display requests are
 * folded into one, and that the base class changes geometry through the overridable frame, bounds
 * and center setters. The table-driven tests build fresh views for each row, so no state carries
 * between rows. Two subclasses count layout and draw calls or record setter calls for the
 * assertions to read.
 */
#include "UIKit/UIView.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tessel {

namespace {

// Compares each of the four components separately within eps, so float rounding in derived frames
// such as 18.571428 still passes.
void expectRect(CGRect r, CGFloat x, CGFloat y, CGFloat w, CGFloat h, CGFloat eps = 1e-4f)
{
    EXPECT_NEAR(r.origin.x, x, eps);
    EXPECT_NEAR(r.origin.y, y, eps);
    EXPECT_NEAR(r.size.width, w, eps);
    EXPECT_NEAR(r.size.height, h, eps);
}

TEST(UIViewGeometryTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    struct Row {
        UIViewAutoresizing mask;
        CGRect expected;
    };
    // Each row follows from a 100x100 parent growing to 160x220, which is 60 more across and 120
    // more down. The child's horizontal parts are 10, 30 and 60 (left margin, width, right margin)
    // and its vertical parts 20, 40 and 40. Only the parts the mask makes flexible take the
    // change, in proportion to their sizes. For 45 the margins share 60 as 10:60, so x = 10 +
    // 60*10/70 = 18.571428, and share 120 as 20:40, so y = 60. For 63 every part scales by 1.6
    // across and 2.2 down.
    const Row rows[] = {
        {1, {{70, 20}, {30, 40}}},          {2, {{10, 20}, {90, 40}}},   {4, {{10, 20}, {30, 40}}},
        {32, {{10, 20}, {30, 40}}},         {8, {{10, 140}, {30, 40}}},  {16, {{10, 20}, {30, 160}}},
        {45, {{18.571428f, 60}, {30, 40}}}, {18, {{10, 20}, {90, 160}}}, {63, {{16, 44}, {48, 88}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
        auto child = UIView::viewWithFrame(CGRectMake(10, 20, 30, 40));
        child->setAutoresizingMask(row.mask);
        parent->addSubview(child);
        parent->setFrame(CGRectMake(0, 0, 160, 220));
        expectRect(child->frame(), row.expected.origin.x, row.expected.origin.y, row.expected.size.width,
                   row.expected.size.height);
    }
    // A quarter-turned child changes through its centre and bounds: its width follows the
    // parent's height.
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    // Turned a quarter, the 40x100 bounds show 100 wide on screen, so the parent's extra 60 of
    // width goes into the bounds' height, taking it from 100 to 160.
    auto turned = UIView::viewWithFrame(CGRectMake(0, 0, 40, 100));
    turned->setTransform(CGAffineTransformMakeRotation(static_cast<CGFloat>(M_PI / 2)));
    turned->setCenter(CGPointMake(50, 20));
    turned->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->addSubview(turned);
    parent->setFrame(CGRectMake(0, 0, 160, 100));
    EXPECT_NEAR(turned->bounds().size.width, 40, 1e-4);
    EXPECT_NEAR(turned->bounds().size.height, 160, 1e-4);
}

TEST(UIViewGeometryTest, ConversionAndHitTestingThroughOppositeRotations)
{
    auto window = UIWindow::window();
    ASSERT_NEAR(window->bounds().size.width, 320, 0);
    auto outer = UIView::viewWithFrame(CGRectMake(0, 0, 100, 50));
    outer->setCenter(CGPointMake(160, 240));
    outer->setTransform(CGAffineTransformMakeRotation(static_cast<CGFloat>(M_PI / 2)));
    window->addSubview(outer);
    // The local origin lies at (-50, -25) from the centre, and the quarter turn maps that to (25,
    // -50), so it lands at (160 + 25, 240 - 50) = (185, 190) in window coordinates.
    CGPoint origin = outer->convertPointToView(CGPointMake(0, 0), nullptr);
    EXPECT_NEAR(origin.x, 185, 1e-4);
    EXPECT_NEAR(origin.y, 190, 1e-4);

    auto inner = UIView::viewWithFrame(CGRectMake(0, 0, 20, 10));
    inner->setCenter(CGPointMake(30, 25));
    inner->setTransform(CGAffineTransformMakeRotation(static_cast<CGFloat>(-M_PI / 2)));
    outer->addSubview(inner);
    // Points go out to the window by pointer and come back from nullptr, and each must return,
    // including one outside the inner bounds; the two opposite rotations must undo each other to
    // within 1e-3.
    for (CGPoint p : {CGPointMake(3, 4), CGPointMake(19, 9), CGPointMake(-5, 2)}) {
        CGPoint w = inner->convertPointToView(p, window.get());
        CGPoint back = inner->convertPointFromView(w, nullptr);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // Upright again in the window: the child shows as a 20 x 10 box around its converted centre.
    CGRect shown = inner->convertRectToView(inner->bounds(), nullptr);
    EXPECT_NEAR(shown.size.width, 20, 1e-3);
    EXPECT_NEAR(shown.size.height, 10, 1e-3);
    CGPoint middle = CGPointMake(CGRectGetMidX(shown), CGRectGetMidY(shown));
    EXPECT_EQ(window->hitTest(middle, nullptr), inner);
    // The inner box is centred at (160, 220) and spans x 150 to 170. A point 19 in from its left
    // edge is inside it. A point 21 in is past it but still inside outer's shown 50x100 box, so
    // that hit falls to outer.
    EXPECT_EQ(window->hitTest(CGPointMake(shown.origin.x + 19, shown.origin.y + 1), nullptr), inner);
    EXPECT_EQ(window->hitTest(CGPointMake(shown.origin.x + 21, shown.origin.y + 1), nullptr), outer);
}

TEST(UIViewGeometryTest, HitTestingSkipsHiddenFadedAndDisabledViewsAndPointsOutside)
{
    enum Change { None, Hidden, Alpha0009, Alpha001, NoInteraction, OutsideParent };
    struct Row {
        const char* name;
        Change change;
        bool childHit;
    };
    // Alpha 0.009 is skipped and 0.01 is hit, which pins the cutoff between them.
    const Row rows[] = {
        {"plain", None, true},
        {"hidden", Hidden, false},
        {"alpha 0.009", Alpha0009, false},
        {"alpha 0.01", Alpha001, true},
        {"interaction off", NoInteraction, false},
        {"outside its parent", OutsideParent, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto root = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
        auto parent = UIView::viewWithFrame(CGRectMake(10, 10, 50, 50));
        auto child = UIView::viewWithFrame(CGRectMake(10, 10, 20, 20));
        root->addSubview(parent);
        parent->addSubview(child);
        // In root, (25, 25) is (15, 15) in parent and (5, 5) inside the child's 20x20 frame.
        CGPoint probe = CGPointMake(25, 25);
        switch (row.change) {
        case Hidden: child->setHidden(true); break;
        case Alpha0009: child->setAlpha(0.009f); break;
        case Alpha001: child->setAlpha(0.01f); break;
        case NoInteraction: child->setUserInteractionEnabled(false); break;
        case OutsideParent:
            // The moved child spans 70 to 90 in root, so the probe is inside its frame but past
            // the parent's 10 to 60 span; the test expects no hit on the child, so hit testing
            // does not reach a subview at points outside its parent.
            child->setFrame(CGRectMake(60, 60, 20, 20));
            probe = CGPointMake(80, 80);
            break;
        case None: break;
        }
        auto hit = root->hitTest(probe, nullptr);
        if (row.childHit)
            EXPECT_EQ(hit, child);
        else
            EXPECT_NE(hit, child);
    }
}

// Counts layoutSubviews and drawRect calls without doing any layout; drawing fills the given rect
// so the snapshot has content.
class CountingView : public UIView {
public:
    using UIView::UIView;
    int layouts = 0;
    int draws = 0;
    void layoutSubviews() override { ++layouts; }
    void drawRect(CGRect rect) override
    {
        ++draws;
        UIColor::redColor()->setFill();
        UIRectFill(rect);
    }
};

TEST(UIViewGeometryTest, OneLayoutForManyRequestsAndOneDrawUntilAskedAgain)
{
    auto view = UIView::viewWithFrame<CountingView>(CGRectMake(0, 0, 10, 10));
    // Five requests and two layoutIfNeeded calls must give one layout: requests only mark the
    // view, and the first layout clears the mark.
    for (int i = 0; i < 5; ++i) view->setNeedsLayout();
    view->layoutIfNeeded();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    view->setFrame(CGRectMake(0, 0, 20, 10));  // a new size marks it again
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);

    // The second snapshot reuses what was drawn, so drawRect runs again only after
    // setNeedsDisplay.
    UIViewSnapshot(*view);
    UIViewSnapshot(*view);
    EXPECT_EQ(view->draws, 1);
    view->setNeedsDisplay();
    auto image = UIViewSnapshot(*view);
    EXPECT_EQ(view->draws, 2);
    ASSERT_TRUE(image);
    // The width is the 20 points set by the frame change above.
    EXPECT_EQ(image->size().width, 20);
    // sizeToFit keeps the frame's origin.
    view->setFrame(CGRectMake(5, 6, 7, 8));
    view->sizeToFit();
    // For this view the size also stays 7x8.
    expectRect(view->frame(), 5, 6, 7, 8);
}

// Records every change of place and size that reaches the overridable setters, as a view that
// keeps others in step with its geometry does.
class GeometryFollowingView : public UIView {
public:
    using UIView::UIView;
    // Records the call and then forwards it, so the base setter still makes the change and the
    // list shows the order in which the base class calls the setters.
    void setFrame(CGRect frame) override
    {
        calls.push_back("frame");
        UIView::setFrame(frame);
    }
    void setBounds(CGRect bounds) override
    {
        calls.push_back("bounds");
        UIView::setBounds(bounds);
    }
    void setCenter(CGPoint center) override
    {
        calls.push_back("center");
        UIView::setCenter(center);
    }
    CGSize sizeThatFits(CGSize) const override { return CGSizeMake(12, 6); }
    std::vector<std::string> calls;
};

TEST(UIViewGeometryTest, TheBaseClassChangesGeometryThroughTheOverridableSetters)
{
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    auto child = UIView::viewWithFrame<GeometryFollowingView>(CGRectMake(10, 20, 30, 40));
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->addSubview(child);

    // The flexible-width child's resize arrives as one setFrame call: its width of 30 gains the
    // whole 60 and becomes 90.
    parent->setFrame(CGRectMake(0, 0, 160, 100));
    EXPECT_EQ(child->calls, std::vector<std::string>{"frame"});
    expectRect(child->frame(), 10, 20, 90, 40);

    child->calls.clear();
    // sizeToFit sets bounds to the 12x6 from sizeThatFits and then the centre to (16, 23), which
    // keeps the origin at (10, 20).
    child->sizeToFit();
    EXPECT_EQ(child->calls, (std::vector<std::string>{"bounds", "center"}));
    expectRect(child->frame(), 10, 20, 12, 6);
}

}  // namespace

}  // namespace tessel

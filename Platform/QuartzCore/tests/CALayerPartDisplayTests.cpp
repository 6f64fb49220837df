// A layer whose delegate names the part of its backing image to draw again: that part alone is
// drawn, the kept image then holds what a whole display draws to the byte, and a compositor draws
// again only where the part lands, its frame still a whole render of the tree.
#include "QuartzCore/CALayerCompositor.h"
#include "QuartzCore/tests/CALayerTestDrawing.h"

#include "Dispatch/DispatchClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

namespace {

// Outlined discs on a page, as a text is glyphs in lines: each change names the discs it touched.
struct Disc {
    CGRect rect;
    CGFloat red;
    bool operator==(const Disc& o) const { return CGRectEqualToRect(rect, o.rect) && red == o.red; }
};

struct Page : CALayerDelegate {
    std::vector<Disc> discs;
    std::vector<Disc> drawn;  // what the backing image shows
    bool naming = true;       // answers the changed part; else the whole is drawn
    int drawings = 0;
    size_t pixelsDrawn = 0;  // the last drawing's context

    static CGRect inked(const Disc& d) { return CGRectInset(d.rect, -1.5f, -1.5f); }  // the outline's half width

    void drawLayerInContext(CALayer*, CGContextRef c) override
    {
        ++drawings;
        pixelsDrawn = CGBitmapContextGetWidth(c) * CGBitmapContextGetHeight(c);
        for (const Disc& d : discs) {
            CGColorRef fill = rgb(d.red, 0.3f, 0.7f, 0.8f);
            CGColorRef line = rgb(0.1f, 0.1f, 0.1f);
            CGContextSetFillColorWithColor(c, fill);
            CGContextSetStrokeColorWithColor(c, line);
            CGContextSetLineWidth(c, 3);
            CGContextAddEllipseInRect(c, d.rect);
            CGContextDrawPath(c, kCGPathFillStroke);
            CGColorRelease(fill);
            CGColorRelease(line);
        }
        drawn = discs;
    }

    // The changed discs, old and new, and every disc reaching into them, wholly.
    std::optional<CGRect> layerRectToRedraw(CALayer*) override
    {
        if (!naming) return std::nullopt;
        return grown(changed());
    }

    // Resized, the same and what the kept image does not cover.
    std::optional<CGRect> layerRectToRedrawAfterResize(CALayer* layer, CGRect old) override
    {
        if (!naming) return std::nullopt;
        CGRect part = changed();
        const CGRect now = layer->bounds();
        if (now.size.height > old.size.height)
            part = CGRectUnion(part, CGRectMake(0, old.size.height, now.size.width, now.size.height - old.size.height));
        if (now.size.width > old.size.width)
            part = CGRectUnion(part, CGRectMake(old.size.width, 0, now.size.width - old.size.width, now.size.height));
        return grown(part);
    }

    CGRect changed() const
    {
        CGRect part = CGRectNull;
        for (size_t i = 0; i < std::max(discs.size(), drawn.size()); ++i) {
            if (i < discs.size() && i < drawn.size() && discs[i] == drawn[i]) continue;
            if (i < discs.size()) part = CGRectUnion(part, inked(discs[i]));
            if (i < drawn.size()) part = CGRectUnion(part, inked(drawn[i]));
        }
        return part;
    }

    CGRect grown(CGRect part) const
    {
        for (bool grew = !CGRectIsNull(part); grew;) {
            grew = false;
            for (const Disc& d : discs)
                if (CGRectIntersectsRect(inked(d), part) && !CGRectContainsRect(part, inked(d))) {
                    part = CGRectUnion(part, inked(d));
                    grew = true;
                }
        }
        return part;
    }
};

std::vector<std::uint8_t> bytesOf(CGImageRef image)
{
    if (!image) return {};
    const std::uint8_t* bytes = CGImageGetBytes(image);
    return {bytes, bytes + CGImageGetBytesPerRow(image) * CGImageGetHeight(image)};
}

// Every byte within `tolerance` of the one wanted.
::testing::AssertionResult sameBytes(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                                     size_t bytesPerRow, int tolerance = 0)
{
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(int(got[i]) - int(want[i])) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << i % bytesPerRow / 4 << ", " << i / bytesPerRow
                                                 << ") differs: " << int(got[i]) << " against " << int(want[i]);
    return ::testing::AssertionSuccess();
}

// The layer's kept image against a twin of it that draws the same page whole, to the byte.
::testing::AssertionResult keptImageIsAWholeDisplays(CALayer& layer, const Page& page)
{
    auto whole = std::make_shared<Page>();
    whole->naming = false;
    whole->discs = page.discs;
    auto twin = CALayer::layer();
    twin->setBounds(layer.bounds());
    twin->setContentsScale(layer.contentsScale());
    twin->setDelegate(whole);
    twin->display();
    if ((layer.backingImage() == nullptr) != (twin->backingImage() == nullptr))
        return ::testing::AssertionFailure() << "one of the two has no image";
    if (!twin->backingImage()) return ::testing::AssertionSuccess();
    return sameBytes(bytesOf(layer.backingImage()), bytesOf(twin->backingImage()),
                     CGImageGetBytesPerRow(twin->backingImage()));
}

// How the page is shown: its layer's scale and transform, and what holds it. A frame draws again
// only where a part lands when the image is upright and not enlarged into it (else it draws the
// whole page); an image drawn shrunk may come out a unit apart there from a whole render.
struct Showing {
    const char* name;
    CGFloat contentsScale;
    CGAffineTransform transform;
    std::function<void(CALayer& holder)> holder;
    bool inPart;
    int tolerance;
};

// What is done to the page between two frames: each step displayed.
struct Edit {
    const char* name;
    std::vector<std::function<void(Page&)>> steps;
};

// A card casting a shadow (no shadow path: of its pixels), its face an image in a sublayer, one of
// its pixels to a pixel of a frame at scale 2.
std::shared_ptr<CALayer> shadowedCard(CGRect frame)
{
    auto card = CALayer::layer();
    card->setFrame(frame);
    CGColorRef black = rgb(0, 0, 0);
    card->setShadowColor(black);
    CGColorRelease(black);
    card->setShadowOpacity(0.8f);
    card->setShadowRadius(4);
    card->setShadowOffset(CGSizeMake(5, 6));
    const auto w = size_t(frame.size.width * 2), h = size_t(frame.size.height * 2);
    std::vector<std::uint8_t> pixels(w * h * 4);
    for (size_t i = 0; i < w * h; ++i) {
        const std::uint8_t alpha = (i % w + i / w) % 3 ? 255 : 90;  // stripes, some half clear
        pixels[i * 4] = std::uint8_t((i * 37 % 256) * alpha / 255);
        pixels[i * 4 + 1] = std::uint8_t((i * 11 % 256) * alpha / 255);
        pixels[i * 4 + 2] = std::uint8_t(120 * alpha / 255);
        pixels[i * 4 + 3] = alpha;
    }
    CGImageRef image = CGImageCreateWithRGBABytes(w, h, w * 4, pixels.data());
    auto face = CALayer::layer();
    face->setFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    face->setContents(image);
    CGImageRelease(image);
    card->addSublayer(face);
    return card;
}

class CALayerPartDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { DispatchClock::useVirtualTime(true); }
    void TearDown() override { DispatchClock::useVirtualTime(false); }
};

TEST_F(CALayerPartDisplayTest, APartDrawnAgainGivesTheWholeDisplaysPixels)
{
    const Showing showings[] = {
        {"upright at the frame's scale", 2, CGAffineTransformIdentity, [](CALayer&) {}, true, 0},
        {"shrunk to an odd size", 2, CGAffineTransformMakeScale(0.37f, 0.37f), [](CALayer&) {}, true, 1},
        {"enlarged from fewer pixels", 1, CGAffineTransformMakeScale(1.3f, 1.3f), [](CALayer&) {}, false, 0},
        {"turned", 2, CGAffineTransformMakeRotation(0.3f), [](CALayer&) {}, false, 0},
        {"in a half-transparent clipping holder", 2, CGAffineTransformMakeScale(0.8f, 0.8f),
         [](CALayer& holder) {
             holder.setOpacity(0.5f);
             holder.setMasksToBounds(true);
             holder.setCornerRadius(12);
         },
         true, 1},
        // Drawn with a margin for the shadow: the card's image is drawn over all of it, since the
        // shadow is made of its pixels there, the page's only where pixels are kept.
        {"over a card whose image casts a shadow", 2, CGAffineTransformIdentity,
         [](CALayer& holder) { holder.addSublayer(shadowedCard(CGRectMake(95, 55, 40, 30))); }, true, 0},
    };
    const Edit edits[] = {
        {"a disc added at the end", {[](Page& p) { p.discs.push_back({CGRectMake(101, 63, 17, 19), 0.4f}); }}},
        {"one recoloured in the middle", {[](Page& p) { p.discs[2].red = 0.1f; }}},
        {"the last removed", {[](Page& p) { p.discs.pop_back(); }}},
        {"two displays before one frame",
         {[](Page& p) { p.discs.push_back({CGRectMake(12.3f, 81.6f, 20, 14), 0.9f}); },
          [](Page& p) { p.discs.push_back({CGRectMake(90.5f, 80.2f, 22, 15), 0.6f}); }}},
        {"one moved along its row", {[](Page& p) { p.discs[0].rect = CGRectMake(104.5f, 9.25f, 30, 18); }}},
        {"nothing changed", {[](Page&) {}}},
    };
    const CGFloat frameScale = 2;
    for (const Showing& showing : showings) {
        SCOPED_TRACE(showing.name);
        auto root = CALayer::layer();
        root->setBounds(CGRectMake(0, 0, 200, 150));
        setColor(*root, 0.2f, 0.5f, 0.3f);
        auto holder = CALayer::layer();
        holder->setFrame(CGRectMake(20.5f, 10, 170, 130));
        setColor(*holder, 0.9f, 0.9f, 0.8f);
        showing.holder(*holder);
        root->addSublayer(holder);
        auto page = std::make_shared<Page>();
        // Two rows of three, apart.
        for (int i = 0; i < 6; ++i) page->discs.push_back({CGRectMake(6.5f + 40 * (i % 3), 8.5f + 48 * (i / 3), 26, 20), 0.15f * i});
        auto layer = CALayer::layer();
        layer->setBounds(CGRectMake(0, 0, 140, 110));
        layer->setPosition(CGPointMake(83.3f, 64.7f));
        layer->setContentsScale(showing.contentsScale);
        layer->setAffineTransform(showing.transform);
        layer->setDelegate(page);
        layer->setNeedsDisplay();
        holder->addSublayer(layer);
        // The same page drawn whole each time, beside it.
        auto whole = std::make_shared<Page>();
        whole->naming = false;
        auto twin = CALayer::layer();
        twin->setBounds(layer->bounds());
        twin->setContentsScale(showing.contentsScale);
        twin->setDelegate(whole);

        CALayerCompositor compositor;
        compositor.composite(*root, frameScale);
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            for (const auto& step : edit.steps) {
                step(*page);
                layer->setNeedsDisplay();
                layer->displayIfNeeded();
            }
            whole->discs = page->discs;
            twin->display();
            EXPECT_TRUE(sameBytes(bytesOf(layer->backingImage()), bytesOf(twin->backingImage()),
                                  CGImageGetBytesPerRow(twin->backingImage())));
            const std::vector<CALayerPixelRect> drawn = compositor.composite(*root, frameScale);
            // Only the rows the part lands on are drawn again: far less than all the page covers.
            int area = 0;
            for (const CALayerPixelRect& r : drawn) area += r.width * r.height;
            const CGRect shown = layer->convertRectToLayer(layer->bounds(), root.get());
            if (showing.inPart) {
                EXPECT_LT(area, int(shown.size.width * shown.size.height * frameScale * frameScale / 2));
            }
            EXPECT_TRUE(sameBytes({compositor.pixels(), compositor.pixels() + compositor.bytesPerRow() * compositor.height()},
                                  renderedWhole(*root, frameScale), compositor.bytesPerRow(), showing.tolerance));
        }
    }
}

// A part is drawn only where the kept image still shows the same bounds at the same scale, and the
// drawing is asked for nothing when nothing changed.
TEST_F(CALayerPartDisplayTest, TheWholeIsDrawnWhenTheKeptImageNoLongerFits)
{
    auto page = std::make_shared<Page>();
    page->discs = {{CGRectMake(4, 4, 20, 20), 0.5f}};
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 60, 40));
    layer->setDelegate(page);
    layer->display();
    ASSERT_TRUE(layer->backingImage());

    struct Case {
        const char* name;
        std::function<void()> change;
        bool drawsAgain;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"a disc added", [&] { page->discs.push_back({CGRectMake(30, 10, 12, 12), 0.2f}); }, true},
        {"the bounds scrolled", [&] { layer->setBounds(CGRectMake(5, 0, 60, 40)); }, true},
        {"the scale doubled", [&] { layer->setContentsScale(2); }, true},
        {"everything removed", [&] { page->discs.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const int before = page->drawings;
        const std::uint64_t changes = layer->changeCount();
        layer->display();
        EXPECT_EQ(page->drawings - before, c.drawsAgain ? 1 : 0);
        EXPECT_EQ(layer->changeCount() != changes, c.drawsAgain);
        EXPECT_TRUE(keptImageIsAWholeDisplays(*layer, *page));
    }
}

// Resized in place, the kept image stays at the top left: what the delegate names is drawn over it
// and the rest, clear where the old image did not reach, is what a whole display draws, to the byte.
TEST_F(CALayerPartDisplayTest, AResizedLayerKeepsItsImageFromTheTopLeft)
{
    auto page = std::make_shared<Page>();
    page->discs = {{CGRectMake(4.5f, 4, 20, 20), 0.5f}, {CGRectMake(30, 8.25f, 14, 12), 0.1f}};
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 60, 40));
    layer->setContentsScale(2);
    layer->setDelegate(page);
    layer->display();

    struct Step {
        const char* name;
        std::function<void()> change;
        bool draws;  // a part; else nothing
    };
    const Step steps[] = {
        {"taller, a disc added below", [&] {
             layer->setBounds(CGRectMake(0, 0, 60, 70.5f));
             page->discs.push_back({CGRectMake(10, 45, 16, 18), 0.8f});
         }, true},
        {"wider, nothing added", [&] { layer->setBounds(CGRectMake(0, 0, 85, 70.5f)); }, true},
        {"shorter, cutting the last disc", [&] { layer->setBounds(CGRectMake(0, 0, 85, 52)); }, false},
        {"taller again, the cut disc whole", [&] { layer->setBounds(CGRectMake(0, 0, 85, 75)); }, true},
        {"narrower and a disc recoloured", [&] {
             layer->setBounds(CGRectMake(0, 0, 50, 75));
             page->discs[1].red = 0.9f;
         }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const int before = page->drawings;
        layer->display();
        EXPECT_EQ(page->drawings - before, step.draws ? 1 : 0);
        if (step.draws) {
            EXPECT_LT(page->pixelsDrawn, CGImageGetWidth(layer->backingImage()) * CGImageGetHeight(layer->backingImage()))
                << "drawn whole";
        }
        ASSERT_TRUE(layer->backingImage());
        EXPECT_TRUE(keptImageIsAWholeDisplays(*layer, *page));
    }
}

}  // namespace

}  // namespace tessel

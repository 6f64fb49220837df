/*
 * Draws into small CGTestCanvas bitmaps through the CoreGraphics calls and reads the bytes back to
 * check memory layout, the y-up default space, premultiplied compositing, strokes, even-odd rules,
 * transparency layers, shadows, gradients and null contexts. Each test builds its own canvas, so
 * no state passes between tests except the shadows each thread keeps. The shadow tests compare
 * shadows handed out again with ones blurred on a fresh thread, hold the kept bytes to their
 * budget, check that a wide blur falls off alike on every side, and match blurs against a
 * reference worked out in doubles. Canvas rows are read in memory order, top row first, while
 * shapes are placed with y up from the bottom left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

#include "CGTestCanvas.h"

namespace tessel {

namespace {

TEST(CGBitmapContext, RedFillLeavesRGBABytesInTheCallersBufferAndSkipsRowPadding)
{
    // Three pixels fill 12 bytes of a row; the bytes from there up to bytesPerRow are padding,
    // which the red fill must leave at nought.
    CGTestCanvas canvas(3, 2, 8);
    ASSERT_NE(canvas.context, nullptr);
    CGContextSetRGBFillColor(canvas.context, 1, 0, 0, 1);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 3, 2));
    for (size_t row = 0; row < 2; ++row) {
        for (size_t x = 0; x < 3; ++x) EXPECT_EQ(canvas.at(x, row), (RGBA{255, 0, 0, 255}));
        for (size_t i = 12; i < canvas.bytesPerRow; ++i) EXPECT_EQ(canvas.bytes[row * canvas.bytesPerRow + i], 0);
    }
    // Premultiplied: half-transparent green stores half the green.
    CGContextSetBlendMode(canvas.context, kCGBlendModeCopy);
    CGContextSetRGBFillColor(canvas.context, 0, 1, 0, 0.5f);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 1, 1));
    // The unit square at y = 0 in y-up space is the bottom memory row, row 1 of a two-row canvas.
    RGBA p = canvas.at(0, 1);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[3], 128, 1);
}

TEST(CGBitmapContext, DefaultSpaceIsYUpFromTheBottomLeft)
{
    CGTestCanvas canvas(3, 2);
    CGContextSetRGBFillColor(canvas.context, 0, 0, 1, 1);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 1, 1));
    for (size_t row = 0; row < 2; ++row)
        for (size_t x = 0; x < 3; ++x)
            EXPECT_EQ(canvas.alphaAt(x, row), row == 1 && x == 0 ? 255 : 0) << x << "," << row;
    // A quarter turn is counterclockwise on screen: (1, 0) goes to (0, 1), the row above.
    CGContextRotateCTM(canvas.context, float(M_PI_2));
    CGContextSetRGBFillColor(canvas.context, 0, 1, 0, 1);
    // The rectangle's corners (1, −1) and (2, 0) turn to (1, 1) and (0, 2): x 0..1 and y-up rows
    // 1..2, which is memory row 0, column 0.
    CGContextFillRect(canvas.context, CGRectMake(1, -1, 1, 1));
    EXPECT_EQ(canvas.at(0, 0), (RGBA{0, 255, 0, 255}));
}

TEST(CGBitmapContext, RefusesLayoutsOtherThanPremultipliedRGBALast)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB(), gray = CGColorSpaceCreateDeviceGray();
    struct Case {
        size_t w, h, bpc, bpr;
        CGColorSpaceRef space;
        CGBitmapInfo info;
    } cases[] = {
        {0, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast},
        {4, 4, 16, 0, rgb, kCGImageAlphaPremultipliedLast},
        {4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedFirst},
        {4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little},
        {4, 4, 8, 0, gray, kCGImageAlphaPremultipliedLast},
        {4, 4, 8, 12, rgb, kCGImageAlphaPremultipliedLast},
        {40000, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast},
    };
    // Refused in turn: zero width, 16 bits per component, alpha first, little-endian order, a gray
    // space, 12 bytes a row where four RGBA pixels need 16, and a width of 40000.
    for (const Case& c : cases) EXPECT_EQ(CGBitmapContextCreate(nullptr, c.w, c.h, c.bpc, c.bpr, c.space, c.info), nullptr);
    // Big-endian order spelled out is the same layout as the default and is accepted.
    CGContextRef ok = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    EXPECT_NE(ok, nullptr);
    CGContextRelease(ok);
    CGColorSpaceRelease(rgb);
    CGColorSpaceRelease(gray);
}

TEST(CGBitmapContext, DrawImageIsUprightAndImagesAreCopies)
{
    // Top row red, green; bottom row blue, white.
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The third argument is the bytes per row: two pixels of four bytes; the later images pass 32
    // × 4 = 128 and 64 × 4 = 256 in the same way.
    CGImageRef image = CGImageCreateWithRGBABytes(2, 2, 8, px);
    CGTestCanvas canvas(4, 4);
    CGContextDrawImage(canvas.context, CGRectMake(0, 0, 4, 4), image);
    // Drawn at 4 × 4, each source pixel covers a 2 × 2 block; the image's first row in memory must
    // land on the canvas's top row.
    EXPECT_EQ(canvas.at(0, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(canvas.at(3, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(canvas.at(0, 3), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(canvas.at(3, 3), (RGBA{255, 255, 255, 255}));

    // The snapshot is taken before the clear, so it keeps red only if it holds its own bytes
    // rather than the canvas's.
    CGImageRef snapshot = CGBitmapContextCreateImage(canvas.context);
    CGContextClearRect(canvas.context, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(canvas.alphaAt(0, 0), 0);
    const uint8_t* kept = CGImageGetBytes(snapshot);
    EXPECT_EQ((RGBA{kept[0], kept[1], kept[2], kept[3]}), (RGBA{255, 0, 0, 255}));
    CGImageRelease(snapshot);
    CGImageRelease(image);
}

// A plain image draw composites in the context's own channel order; inside a transparency layer the
// same draw goes through Cairo's order. Turned, smoothed and translucent over a coloured ground,
// both must give the same colours (red stays red, blue blue).
TEST(CGBitmapContext, PlainImageDrawsMatchTheSameDrawThroughALayer)
{
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (size_t i = 0; i < 32 * 32; ++i) {
        // Every third pixel has alpha 120; red is capped at the alpha and green reaches at most 31
        // × 3 = 93, so each channel stays within its alpha, as premultiplied bytes must.
        const uint8_t alpha = i % 3 ? 255 : 120;
        const uint8_t colour[4] = {uint8_t(std::min<size_t>(200, alpha)), uint8_t(i % 32 * 3), 40, alpha};
        std::copy(colour, colour + 4, &pixels[i * 4]);
    }
    CGImageRef image = CGImageCreateWithRGBABytes(32, 32, 128, pixels.data());
    CGTestCanvas plain(40, 40), layered(40, 40);
    // Both canvases get the same ground, turn and draw; only the layered one wraps the draw in a
    // transparency layer.
    for (CGTestCanvas* canvas : {&plain, &layered}) {
        CGContextSetRGBFillColor(canvas->context, 0.1f, 0.3f, 0.9f, 1);
        CGContextFillRect(canvas->context, CGRectMake(0, 0, 40, 40));
        if (canvas == &layered) CGContextBeginTransparencyLayer(canvas->context, nullptr);
        CGContextTranslateCTM(canvas->context, 20, 20);
        CGContextRotateCTM(canvas->context, 0.3f);
        CGContextDrawImage(canvas->context, CGRectMake(-18, -18, 36, 36), image);
        if (canvas == &layered) CGContextEndTransparencyLayer(canvas->context);
    }
    for (size_t y = 0; y < 40; ++y)
        for (size_t x = 0; x < 40; ++x)
            for (size_t channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(plain.at(x, y)[channel], layered.at(x, y)[channel], 1) << x << "," << y << " channel " << channel;
    // Both paths could swap channels alike and still agree, so the centre must be redder than blue
    // and the corner, outside the turned image, must show the blue ground.
    EXPECT_GT(plain.at(20, 20)[0], plain.at(20, 20)[2]);
    EXPECT_GT(plain.at(0, 0)[2], plain.at(0, 0)[0]);
    CGImageRelease(image);
}

TEST(CGBitmapContext, DownscaledImagesAreFilteredUnlessInterpolationIsNone)
{
    std::vector<uint8_t> checker(64 * 64 * 4);
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 64; ++x) {
            // Neighbouring pixels alternate black and white, so any averaging over the 8 × 8 block
            // each canvas pixel covers gives about 128.
            uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* p = &checker[(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    CGImageRef image = CGImageCreateWithRGBABytes(64, 64, 256, checker.data());
    CGTestCanvas smooth(8, 8), nearest(8, 8);
    CGContextSetInterpolationQuality(smooth.context, kCGInterpolationHigh);
    CGContextDrawImage(smooth.context, CGRectMake(0, 0, 8, 8), image);
    CGContextSetInterpolationQuality(nearest.context, kCGInterpolationNone);
    CGContextDrawImage(nearest.context, CGRectMake(0, 0, 8, 8), image);
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x) {
            EXPECT_NEAR(smooth.at(x, y)[0], 128, 12) << x << "," << y;
            uint8_t v = nearest.at(x, y)[0];
            // Without interpolation each canvas pixel takes one source pixel, so only pure black
            // or pure white is possible.
            EXPECT_TRUE(v == 0 || v == 255) << int(v);
        }
    CGImageRelease(image);
}

TEST(CGContextStroke, ZeroLengthLineWithRoundCapDrawsADot)
{
    CGTestCanvas round(12, 12), butt(12, 12);
    for (CGTestCanvas* c : {&round, &butt}) {
        CGContextSetLineWidth(c->context, 6);
        CGContextSetLineCap(c->context, c == &round ? kCGLineCapRound : kCGLineCapButt);
        CGContextMoveToPoint(c->context, 6.5f, 6.5f);  // the centre of memory row 5, column 6
        CGContextAddLineToPoint(c->context, 6.5f, 6.5f);
        CGContextStrokePath(c->context);
    }
    // The round cap's dot has radius 3 around x = 6.5, reaching 3.5..9.5: column 8 (centre 8.5) is
    // inside, column 10 (centre 10.5) outside.
    EXPECT_EQ(round.alphaAt(6, 5), 255);
    EXPECT_EQ(round.alphaAt(8, 5), 255);  // radius 3 around the point
    EXPECT_EQ(round.alphaAt(10, 5), 0);
    EXPECT_EQ(round.alphaAt(0, 0), 0);
    // A butt cap adds nothing to a line of no length, so nothing is drawn.
    EXPECT_EQ(butt.alphaAt(6, 5), 0);
}

TEST(CGContextClip, EvenOddFillAndClipLeaveTheInnerRectangleEmpty)
{
    CGTestCanvas fill(10, 10), clip(10, 10);
    // The inner square is inside both rectangles, an even count, so the even-odd rule leaves it
    // out of the fill and out of the clip.
    CGContextAddRect(fill.context, CGRectMake(0, 0, 10, 10));
    CGContextAddRect(fill.context, CGRectMake(3, 3, 4, 4));
    CGContextEOFillPath(fill.context);
    CGContextAddRect(clip.context, CGRectMake(0, 0, 10, 10));
    CGContextAddRect(clip.context, CGRectMake(3, 3, 4, 4));
    CGContextEOClip(clip.context);
    CGContextFillRect(clip.context, CGRectMake(0, 0, 10, 10));
    for (CGTestCanvas* c : {&fill, &clip}) {
        EXPECT_EQ(c->alphaAt(5, 5), 0);
        EXPECT_EQ(c->alphaAt(1, 1), 255);
    }
}

TEST(CGContextTransparencyLayer, ClearInsideALayerRemovesOnlyTheLayersContent)
{
    CGTestCanvas canvas(10, 10);
    CGContextSetRGBFillColor(canvas.context, 0, 0, 1, 1);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 10, 10));
    CGContextSetAlpha(canvas.context, 0.5f);  // applies to the layer as a whole
    CGContextBeginTransparencyLayer(canvas.context, nullptr);
    CGContextSetRGBFillColor(canvas.context, 1, 0, 0, 1);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 10, 10));
    CGContextSetBlendMode(canvas.context, kCGBlendModeClear);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 5, 10));
    CGContextEndTransparencyLayer(canvas.context);
    // Red at 0.5 over blue: red 255 × 0.5 ≈ 128 and blue 255 × 0.5 = 127.5, which lands on 127,
    // while alpha stays full.
    EXPECT_EQ(canvas.at(2, 5), (RGBA{0, 0, 255, 255}));  // cleared part of the layer: blue below shows
    RGBA mixed = canvas.at(7, 5);
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[2], 127, 1);
    EXPECT_EQ(mixed[3], 255);
    // The end restores the state of the begin: normal blending, the 0.5 alpha.
    CGContextSetRGBFillColor(canvas.context, 0, 0, 0, 1);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 1, 1));
    // The unit square at y = 0 is memory row 9; black at 0.5 over blue leaves blue about 128.
    EXPECT_NEAR(canvas.at(0, 9)[2], 128, 1);
}

TEST(CGContextShadow, ShadowIsOffsetInTheDefaultSpaceAndBlurred)
{
    CGTestCanvas canvas(40, 40);
    CGContextTranslateCTM(canvas.context, 3, 0);  // the CTM moves the shape, not the offset
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    const CGFloat black[] = {0, 0, 0, 1};
    CGColorRef shadow = CGColorCreate(rgb, black);
    // Offset (6, −6) moves the shadow six right and six down on screen; the blur of 4 softens its
    // edges.
    CGContextSetShadowWithColor(canvas.context, CGSizeMake(6, -6), 4, shadow);
    CGContextSetRGBFillColor(canvas.context, 1, 0, 0, 1);
    CGContextFillRect(canvas.context, CGRectMake(7, 20, 10, 10));  // device x 10..20, rows 10..20
    EXPECT_EQ(canvas.at(15, 15), (RGBA{255, 0, 0, 255}));
    // Offset right and down on screen (negative height in y-up): dark below-right, nothing above-left.
    EXPECT_GT(canvas.alphaAt(22, 22), 200);
    EXPECT_EQ(canvas.at(22, 22)[0], 0);
    EXPECT_EQ(canvas.alphaAt(8, 8), 0);
    EXPECT_EQ(canvas.alphaAt(12, 8), 0);
    // Blurred: the alpha falls off gradually across the shadow's far edge at x = 26.
    uint8_t a[] = {canvas.alphaAt(23, 20), canvas.alphaAt(26, 20), canvas.alphaAt(29, 20), canvas.alphaAt(33, 20)};
    EXPECT_GT(a[0], a[1]);
    EXPECT_GT(a[1], a[2]);
    // The shadow's alpha covers columns 16..25; with a blur of 4 the kernel is taken as sigma 2
    // and reaches ceil(3 × 2) = 6 pixels, so column 33 sees only nought and must be exactly 0.
    EXPECT_GT(a[2], 0);
    EXPECT_GT(a[1], 60);
    EXPECT_LT(a[1], 200);
    EXPECT_EQ(a[3], 0);
    // A null colour turns the shadow off.
    CGContextClearRect(canvas.context, CGRectMake(-3, 0, 40, 40));
    // The rectangle is drawn as before, but with no shadow colour nothing may appear below-right.
    CGContextSetShadowWithColor(canvas.context, CGSizeMake(6, -6), 4, nullptr);
    CGContextFillRect(canvas.context, CGRectMake(7, 20, 10, 10));
    EXPECT_EQ(canvas.alphaAt(22, 22), 0);
    CGColorRelease(shadow);
    CGColorSpaceRelease(rgb);
}

// Shadows blurred once are handed out again for the same shape, radius and colour: each shadow
// drawn among others must be the one drawn alone (on a thread of its own, nothing blurred before).
TEST(CGContextShadow, ShadowDrawnAmongOthersIsTheShadowDrawnAlone)
{
    struct Case {
        const char* name;
        CGRect shape;
        CGFloat radius;
        CGFloat rgba[4];
    };
    // Each case changes one thing from "black": colour, alpha, blur, height or a half-pixel shift.
    // A shift changes the alpha bytes, so it must not be taken for the unmoved shape's shadow.
    const Case cases[] = {
        {"black", CGRectMake(10, 10, 12, 12), 4, {0, 0, 0, 1}},
        {"another colour", CGRectMake(10, 10, 12, 12), 4, {0, 0, 1, 1}},
        {"fainter", CGRectMake(10, 10, 12, 12), 4, {0, 0, 0, 0.5}},
        {"wider blur", CGRectMake(10, 10, 12, 12), 6, {0, 0, 0, 1}},
        {"shape a pixel taller", CGRectMake(10, 10, 12, 13), 4, {0, 0, 0, 1}},
        {"shape moved half a pixel", CGRectMake(10.5, 10, 12, 12), 4, {0, 0, 0, 1}},
    };
    auto draw = [](const Case& c) {
        CGTestCanvas canvas(40, 40);
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGColorRef shadow = CGColorCreate(rgb, c.rgba);
        CGContextSetShadowWithColor(canvas.context, CGSizeMake(3, -3), c.radius, shadow);
        CGContextSetRGBFillColor(canvas.context, 1, 0, 0, 1);
        CGContextFillRect(canvas.context, c.shape);
        CGColorRelease(shadow);
        CGColorSpaceRelease(rgb);
        return canvas.bytes;
    };
    std::vector<std::vector<uint8_t>> alone;
    // Shadows are kept per thread, so a new thread starts with none kept and each case is blurred
    // anew there.
    for (const Case& c : cases) std::thread([&] { alone.push_back(draw(c)); }).join();
    // The first round on this thread blurs and keeps each shadow; the second finds them kept. Both
    // must match the bytes drawn alone.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(draw(cases[i]) == alone[i]) << cases[i].name;
}

// What a thread keeps of its shadows stays within a few megabytes however large the shadowed
// layers (a tablet's canvas), and a small shadow drawn again is still found.
TEST(CGContextShadow, ShadowsKeptByAThreadStayWithinTheirBytes)
{
    // A fresh thread starts with nothing kept, so the bytes read here count only these draws.
    std::thread([] {
        auto draw = [](int size, CGFloat inset) {
            CGTestCanvas canvas(size, size);
            CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
            const CGFloat black[] = {0, 0, 0, 1};
            CGColorRef shadow = CGColorCreate(rgb, black);
            CGContextSetShadowWithColor(canvas.context, CGSizeMake(3, -3), 4, shadow);
            CGContextSetRGBFillColor(canvas.context, 1, 0, 0, 1);
            CGContextFillRect(canvas.context, CGRectMake(inset, inset, size - 2 * inset, size - 2 * inset));
            CGColorRelease(shadow);
            CGColorSpaceRelease(rgb);
        };
        // The inset changes each time, so each large shadow has a new alpha and is blurred and
        // kept, pushing older ones out to stay within 4 MiB.
        for (int i = 0; i < 8; ++i) {
            draw(700, 20 + i);
            EXPECT_LE(CGShadowCacheBytes(), size_t(4) << 20) << "after shadow " << i;
        }
        draw(40, 10);
        const size_t kept = CGShadowCacheBytes();
        EXPECT_GT(kept, 0u);
        // The same shape, blur and colour is found among the kept shadows and returned before
        // anything is kept again, so the byte count must not change.
        draw(40, 10);
        EXPECT_EQ(CGShadowCacheBytes(), kept) << "the same shadow was kept again";
    }).join();
}

// A window-sized shadow with a wide blur is blurred by a few threads at once: a square's shadow
// falls off alike on its four sides, from its edge out to nothing.
TEST(CGContextShadow, AWideShadowFallsOffAlikeOnEverySide)
{
    // With a blur of 80, taken as sigma 40, the kernel reaches 120 pixels. At 130 pixels out,
    // column 70's window covers −50..190, all left of the box at 200, so the alpha there must be
    // 0.
    constexpr int kSide = 600, kBox = 200, kFar = 130;
    CGTestCanvas canvas(kSide, kSide);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    const CGFloat black[] = {0, 0, 0, 1};
    CGColorRef shadow = CGColorCreate(rgb, black);
    CGContextSetShadowWithColor(canvas.context, CGSizeZero, 80, shadow);
    CGContextSetRGBFillColor(canvas.context, 1, 0, 0, 1);
    CGContextFillRect(canvas.context, CGRectMake(kBox, kBox, kBox, kBox));
    CGColorRelease(shadow);
    CGColorSpaceRelease(rgb);
    // The box covers pixels 200..399 in both directions; d counts outward from its first and last
    // pixel.
    const int first = kBox, last = 2 * kBox - 1;
    int before = 256;
    for (int d = 1; d <= kFar; ++d) {
        // Along the square's middle column and row, and along a line near a corner.
        for (const int across : {kBox + kBox / 2, kBox + 10}) {
            const int left = canvas.alphaAt(first - d, across), right = canvas.alphaAt(last + d, across);
            const int top = canvas.alphaAt(across, first - d), bottom = canvas.alphaAt(across, last + d);
            EXPECT_NEAR(left, right, 1) << d << " pixels out, " << across;
            EXPECT_NEAR(left, top, 1) << d << " pixels out, " << across;
            EXPECT_NEAR(left, bottom, 1) << d << " pixels out, " << across;
        }
        const int middle = canvas.alphaAt(first - d, kBox + kBox / 2);
        // Along the middle the alpha may only fall, or stay level, as d grows.
        EXPECT_LE(middle, before) << d << " pixels out";
        before = middle;
    }
    EXPECT_GT(canvas.alphaAt(first - 1, kBox + kBox / 2), 100);
    EXPECT_EQ(canvas.alphaAt(first - kFar, kBox + kBox / 2), 0);
}

// A shadow is the Gaussian blur of the shape's alpha, tinted: solid rectangles (blurred as a row
// times a column) and other shapes alike, against the blur worked out here in doubles. The shape
// lies on the left half, its shadow moved onto the right.
TEST(CGContextShadow, AShadowIsTheBlurOfTheShapesAlphaWhateverTheShape)
{
    // The shadow is moved 80 to the right, so the shape lies in x < 80 and its shadow in x ≥ 80.
    // The case blurs keep the kernel, at most 30 pixels, small enough that the shadow stays right
    // of the shape.
    constexpr int kWidth = 160, kHeight = 80, kMoved = 80;
    struct Case {
        const char* name;
        std::vector<CGRect> shape;  // y up
        CGFloat fillAlpha, shadowAlpha, blur;
    };
    // Only the first three cases are a single solid rectangle. The L and the half-pixel rectangle,
    // whose edge pixels are partly covered, are other shapes.
    const Case cases[] = {
        {"a solid rectangle", {CGRectMake(10, 20, 40, 30)}, 1, 1, 8},
        {"a translucent rectangle under a faint shadow", {CGRectMake(12, 8, 30, 50)}, 0.5, 0.6, 8},
        {"a rectangle narrower than the blur", {CGRectMake(30, 10, 3, 60)}, 1, 1, 20},
        {"an L of two rectangles", {CGRectMake(10, 20, 20, 40), CGRectMake(10, 20, 45, 10)}, 1, 1, 8},
        {"a rectangle on half pixels", {CGRectMake(10.5, 20, 30, 30.5)}, 1, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTestCanvas canvas(kWidth, kHeight);
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        const CGFloat blue[] = {0, 0, 1, c.shadowAlpha};
        CGColorRef shadow = CGColorCreate(rgb, blue);
        CGContextSetShadowWithColor(canvas.context, CGSizeMake(kMoved, 0), c.blur, shadow);
        CGContextSetRGBFillColor(canvas.context, 1, 0, 0, c.fillAlpha);
        for (const CGRect& r : c.shape) CGContextAddRect(canvas.context, r);
        CGContextFillPath(canvas.context);
        CGColorRelease(shadow);
        CGColorSpaceRelease(rgb);

        // The shape as drawn is the alpha the shadow is blurred from.
        const double sigma = c.blur / 2;
        const int radius = int(std::ceil(3 * sigma));
        std::vector<double> kernel;
        for (int i = -radius; i <= radius; ++i) kernel.push_back(std::exp(-0.5 * i * i / (sigma * sigma)));
        const double sum = std::accumulate(kernel.begin(), kernel.end(), 0.0);
        // The shape is read back from the canvas's left half, so any anti-aliased edges count in
        // the reference as they do in the shadow.
        auto alpha = [&](int x, int row) {
            return x >= 0 && x < kMoved && row >= 0 && row < kHeight ? canvas.alphaAt(size_t(x), size_t(row)) / 255.0
                                                                     : 0;
        };
        // First pass along each row, for every x of the canvas width.
        std::vector<double> across(size_t(kWidth * kHeight));
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x)
                for (int i = -radius; i <= radius; ++i)
                    across[size_t(row * kWidth + x)] += kernel[size_t(i + radius)] / sum * alpha(x - i, row);
        int worst = 0;
        for (int row = 0; row < kHeight; ++row)
            for (int x = kMoved - 10; x < kWidth; ++x) {
                double blurred = 0;
                for (int i = -radius; i <= radius; ++i)
                    if (row - i >= 0 && row - i < kHeight && x - kMoved >= 0)
                        blurred += kernel[size_t(i + radius)] / sum * across[size_t((row - i) * kWidth + x - kMoved)];
                // The shadow is blue: with premultiplied bytes, blue equals alpha, so both are
                // checked against 255 × shadowAlpha × blurred.
                const int expected = int(std::lround(255 * c.shadowAlpha * blurred));
                const RGBA shown = canvas.at(size_t(x), size_t(row));
                // Red and green must stay nought, so they count directly as error.
                worst = std::max({worst, std::abs(shown[3] - expected), std::abs(shown[2] - expected), int(shown[0]),
                                  int(shown[1])});
            }
        EXPECT_LE(worst, 1);
    }
}

TEST(CGContextGradient, ExtendOptionsDecideWhatLiesBeyondTheEnds)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    const CGFloat components[] = {1, 0, 0, 1, 0, 0, 1, 1};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(rgb, components, nullptr, 2);
    struct Case {
        uint32_t options;
        uint8_t leftAlpha, rightAlpha;
    } cases[] = {{0, 0, 0}, {kCGGradientDrawsBeforeStartLocation, 255, 0}, {kCGGradientDrawsAfterEndLocation, 0, 255}, {3, 255, 255}};
    for (const Case& c : cases) {
        CGTestCanvas canvas(16, 2);
        // The gradient runs from x = 4 to x = 12; pixel 1 lies before its start and pixel 14 after
        // its end.
        CGContextDrawLinearGradient(canvas.context, gradient, CGPointMake(4, 0), CGPointMake(12, 0), c.options);
        EXPECT_EQ(canvas.alphaAt(1, 0), c.leftAlpha) << c.options;
        EXPECT_EQ(canvas.alphaAt(14, 0), c.rightAlpha) << c.options;
        EXPECT_EQ(canvas.at(4, 0)[3], 255);
        EXPECT_GT(canvas.at(5, 0)[0], canvas.at(10, 0)[0]);  // red fades towards blue
        if (c.leftAlpha) {
            // Drawn before the start, the gradient extends its first colour, plain red.
            EXPECT_EQ(canvas.at(1, 0), (RGBA{255, 0, 0, 255}));
        }
    }
    CGGradientRelease(gradient);
    CGColorSpaceRelease(rgb);
}

TEST(CGContext, NullContextIsIgnored)
{
    // Each call given a null context must return without drawing or crashing; the queries answer
    // null or an empty clip.
    CGContextSaveGState(nullptr);
    CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
    CGContextDrawImage(nullptr, CGRectMake(0, 0, 1, 1), nullptr);
    CGContextEndTransparencyLayer(nullptr);
    EXPECT_EQ(CGBitmapContextGetData(nullptr), nullptr);
    EXPECT_EQ(CGBitmapContextCreateImage(nullptr), nullptr);
    EXPECT_TRUE(CGRectIsNull(CGContextGetClipBoundingBox(nullptr)));
}

}  // namespace

}  // namespace tessel

// Images drawn while a decoder still writes their rows (CGImageCreateForRows).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "CGTestCanvas.h"

namespace tessel {

namespace {

// Writes the pixels into an image made for rows a few rows at a time, pausing between pieces so
// that a drawing on another thread catches it half written.
class RowWriter {
public:
    RowWriter(CGImageRef image, uint8_t* rows, const std::vector<uint8_t>& pixels, size_t width, size_t height,
              size_t stopAt)
        : thread_([=, &pixels] {
              // What a drawing reads before its rows are written shows.
              std::memset(rows, 0xAB, width * height * 4);
              for (size_t y = 0; y < stopAt; y += 7) {
                  const size_t end = std::min(stopAt, y + 7);
                  std::memcpy(rows + y * width * 4, pixels.data() + y * width * 4, (end - y) * width * 4);
                  CGImageRowsWritten(image, end);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              CGImageEndRows(image, stopAt == height);
          })
    {
    }
    ~RowWriter() { thread_.join(); }

private:
    std::thread thread_;
};

struct Drawing {
    const char* name;
    size_t width, height;       // the image's
    size_t canvasW, canvasH;    // the context's
    CGRect rect;                // where the image goes, in the space below
    bool upsideDown;            // a UIKit-style space, y down from the top left
    CGFloat turn;               // radians
    CGBlendMode blend;
    CGFloat alpha;
};

void draw(const Drawing& d, CGTestCanvas& canvas, CGImageRef image)
{
    CGContextRef c = canvas.context;
    CGContextSaveGState(c);
    if (d.upsideDown) {
        CGContextTranslateCTM(c, 0, CGFloat(d.canvasH));
        CGContextScaleCTM(c, 1, -1);
    }
    CGContextRotateCTM(c, d.turn);
    CGContextSetBlendMode(c, d.blend);
    CGContextSetAlpha(c, d.alpha);
    CGContextDrawImage(c, d.rect, image);
    CGContextRestoreGState(c);
}

TEST(CGImageRows, AnImageDrawnWhileItsRowsAreWrittenComesOutAsTheWholeImageDrawn)
{
    // Upright scaled draws go band by band as the rows come; the rest wait for the whole image.
    const Drawing drawings[] = {
        {"shrunk to a quarter, as the editor's preview", 400, 300, 100, 75, CGRectMake(0, 0, 100, 75), true, 0,
         kCGBlendModeCopy, 1},
        {"shrunk in the y-up space", 400, 300, 100, 75, CGRectMake(0, 0, 100, 75), false, 0, kCGBlendModeNormal, 1},
        {"shrunk by an uneven ratio", 333, 250, 160, 120, CGRectMake(0, 0, 160, 120), true, 0, kCGBlendModeCopy, 1},
        {"shrunk to fractional edges", 333, 250, 160, 120, CGRectMake(0.5f, 0.25f, 140.3f, 101.7f), true, 0,
         kCGBlendModeNormal, 1},
        {"enlarged and moved", 40, 30, 160, 120, CGRectMake(10, 20, 120, 90), true, 0, kCGBlendModeNormal, 1},
        {"one to one", 64, 48, 64, 48, CGRectMake(0, 0, 64, 48), true, 0, kCGBlendModeCopy, 1},
        {"turned", 200, 150, 120, 120, CGRectMake(20, -40, 100, 75), false, 0.3f, kCGBlendModeNormal, 1},
        {"half transparent", 200, 150, 100, 75, CGRectMake(0, 0, 100, 75), true, 0, kCGBlendModeNormal, 0.5f},
        {"multiplied", 200, 150, 100, 75, CGRectMake(0, 0, 100, 75), true, 0, kCGBlendModeMultiply, 1},
    };
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        const std::vector<uint8_t> pixels = CGTestNoise(d.width, d.height, unsigned(d.width * 7 + d.height));
        CGImageRef whole = CGImageCreateWithRGBABytes(d.width, d.height, d.width * 4, pixels.data());
        CGTestCanvas expected(d.canvasW, d.canvasH), drawn(d.canvasW, d.canvasH);
        // Something under the drawing, for the blend modes that mix with it.
        for (CGTestCanvas* canvas : {&expected, &drawn}) {
            CGContextSetRGBFillColor(canvas->context, 0.2f, 0.5f, 0.7f, 1);
            CGContextFillRect(canvas->context, CGRectMake(0, 0, CGFloat(d.canvasW), CGFloat(d.canvasH)));
        }
        draw(d, expected, whole);

        uint8_t* rows = nullptr;
        CGImageRef written = CGImageCreateForRows(d.width, d.height, &rows);
        ASSERT_NE(written, nullptr);
        {
            RowWriter writer(written, rows, pixels, d.width, d.height, d.height);
            draw(d, drawn, written);
        }
        EXPECT_TRUE(drawn.bytes == expected.bytes);
        CGImageRelease(written);
        CGImageRelease(whole);
    }
}

TEST(CGImageRows, ReadingThePixelsWaitsForTheWriterAndAnUnfinishedImageEndsTransparent)
{
    const size_t width = 50, height = 40, stopAt = 23;
    const std::vector<uint8_t> pixels = CGTestNoise(width, height, 5);
    uint8_t* rows = nullptr;
    CGImageRef image = CGImageCreateForRows(width, height, &rows);
    ASSERT_NE(image, nullptr);
    CGTestCanvas canvas(width / 2, height / 2);
    {
        RowWriter writer(image, rows, pixels, width, height, stopAt);
        // A drawing under way when the writer gives up ends too, the unwritten rows empty.
        CGContextDrawImage(canvas.context, CGRectMake(0, 0, CGFloat(width / 2), CGFloat(height / 2)), image);
        const uint8_t* bytes = CGImageGetBytes(image);
        EXPECT_EQ(std::memcmp(bytes, pixels.data(), stopAt * width * 4), 0);
        for (size_t i = stopAt * width * 4; i < width * height * 4; ++i) ASSERT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(canvas.alphaAt(5, 0), 255);
    EXPECT_EQ(canvas.alphaAt(5, height / 2 - 1), 0);
    // Rows told after the end change nothing.
    CGImageRowsWritten(image, height);
    EXPECT_EQ(CGImageGetBytes(image)[(height - 1) * width * 4 + 3], 0);
    CGImageRelease(image);
}

TEST(CGImageRows, SizesAnImageCannotHoldAreRefused)
{
    uint8_t* rows = nullptr;
    EXPECT_EQ(CGImageCreateForRows(0, 10, &rows), nullptr);
    EXPECT_EQ(CGImageCreateForRows(10, 40000, &rows), nullptr);
}

}  // namespace

}  // namespace tessel

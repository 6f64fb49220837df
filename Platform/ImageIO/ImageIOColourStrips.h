#pragma once
// A picture's rows turned into sRGB in strips: the global queue's workers convert the strips the
// reader has finished while it decodes the rows below, and the reader converts what is left once
// it has read the last row. A strip is converted whole by one thread, and each pixel comes out as
// it would row by row on the reader's thread. A picture of less than two strips is converted row
// by row on the reader's thread, as rows come.

#include "ImageIO/ImageIOColourConversion.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tessel {

class ImageIOColourStrips {
public:
    // Run on each strip's RGBA pixels once converted, on the thread that converted it.
    using StripConverted = std::function<void(std::uint8_t* rgba, std::size_t pixels)>;

    // `height` rows of samples, `fromBytesPerRow` apart from `from`, become packed RGBA rows of
    // `width` pixels at `to`; `from` may be `to` for 8-bit samples.
    ImageIOColourStrips(const ImageIOColourConversion& colour, const void* from, std::size_t fromBytesPerRow,
                        std::uint8_t* to, std::size_t width, std::size_t height, StripConverted converted = {});
    // Abandons what is not finished.
    ~ImageIOColourStrips();
    ImageIOColourStrips(const ImageIOColourStrips&) = delete;
    ImageIOColourStrips& operator=(const ImageIOColourStrips&) = delete;

    // Rows [0, rows) hold their samples.
    void rowsStored(std::size_t rows);
    // Rows [0, result) hold their final pixels.
    std::size_t rowsConverted() const;
    // Converts every row not yet converted, the strips no worker has taken on this thread, and
    // returns once all are: every row is final.
    void finish();
    // For a failed read, whose pixels are freed next: strips no worker has started stay as they
    // are; returns once no worker touches the rows.
    void abandon();

private:
    struct Shared;
    void convertStrip(std::size_t strip) const;

    const ImageIOColourConversion& colour_;
    const std::uint8_t* from_;
    std::size_t fromBytesPerRow_;
    std::uint8_t* to_;
    std::size_t width_, height_;
    StripConverted converted_;
    std::size_t stripRows_, strips_;
    std::size_t rowsDone_ = 0;  // row by row, for a picture of one strip
    std::function<void(std::size_t)> convert_;
    std::shared_ptr<Shared> shared_;  // null for a picture of one strip
};

}  // namespace tessel

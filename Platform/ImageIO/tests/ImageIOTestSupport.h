#pragma once
// What the codec's test suites share: decoded pixels, an allocator that fills them, and a test
// with a fresh folder of its own.

#include "ImageIO/ImageIOCodec.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel {

namespace imageio_test {

// Straight RGBA, 4 bytes a pixel, rows top to bottom.
struct Image {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgba;

    std::array<int, 3> rgb(std::size_t x, std::size_t y) const
    {
        const std::uint8_t* p = &rgba[(y * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// The allocator a decode fills `image` through.
inline ImageIOPixelAllocator into(Image* image)
{
    return [image](std::size_t width, std::size_t height) -> void* {
        image->width = width;
        image->height = height;
        image->rgba.assign(width * height * 4, 0);
        return image->rgba.data();
    };
}

// The file's pixels; a failed decode fails the test and gives an empty image.
inline Image decode(const std::vector<std::uint8_t>& bytes)
{
    Image image;
    std::string error;
    EXPECT_TRUE(ImageIODecode(bytes.data(), bytes.size(), into(&image), &error)) << error;
    return image;
}

// A test with a folder of its own under /tmp, removed with what it holds.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/imageio_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

}  // namespace imageio_test

}  // namespace tessel

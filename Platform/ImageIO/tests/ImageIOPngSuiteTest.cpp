// PngSuite, every file: the valid ones read to the pixels of a reference decoder (libpng's full
// interface, run once; fixtures/pngsuite-reference.txt holds a checksum of each file's RGBA bytes),
// the corrupt ones (x*) are refused with a reason.
#include "ImageIO/ImageIOCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(IMAGEIO_FIXTURES_DIR) / "pngsuite";

struct Reference {
    std::size_t width = 0, height = 0;
    std::uint32_t crc = 0;
};

std::map<std::string, Reference> readReferences()
{
    std::map<std::string, Reference> references;
    std::ifstream in(fs::path(IMAGEIO_FIXTURES_DIR) / "pngsuite-reference.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        Reference reference;
        fields >> name >> reference.width >> reference.height >> std::hex >> reference.crc;
        references[name] = reference;
    }
    return references;
}

TEST(ImageIOPngSuite, EveryValidFileReadsAsTheReferenceAndEveryCorruptOneIsRefused)
{
    const std::map<std::string, Reference> references = readReferences();
    ASSERT_EQ(references.size(), 161u);
    std::size_t valid = 0, corrupt = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> rgba;
        std::size_t width = 0, height = 0;
        std::string error;
        const bool read = ImageIODecodeFile(
            entry.path().string(),
            [&](std::size_t w, std::size_t h) {
                width = w, height = h;
                rgba.assign(w * h * 4, 0);
                return static_cast<void*>(rgba.data());
            },
            &error);
        if (name[0] == 'x') {
            ++corrupt;
            EXPECT_FALSE(read);
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++valid;
        const auto reference = references.find(name);
        ASSERT_NE(reference, references.end()) << "no reference";
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(width, reference->second.width);
        EXPECT_EQ(height, reference->second.height);
        EXPECT_EQ(crc32(crc32(0L, Z_NULL, 0), rgba.data(), uInt(rgba.size())), reference->second.crc);
    }
    EXPECT_EQ(valid, 161u);
    EXPECT_EQ(corrupt, 14u);
}

}  // namespace

// A caller skips premultiplying what ImageIODecodesOpaque calls opaque: it must never call a file
// with a see-through pixel so, and must call the plain colour types so.
TEST(ImageIOPngSuite, OnlyFilesWhosePixelsAllDecodeOpaqueAreCalledOpaque)
{
    const std::map<std::string, bool> named = {
        {"basn0g08.png", true},  {"basn2c08.png", true},  {"basn3p08.png", true},  {"basn2c16.png", true},
        {"basi0g01.png", true},  {"basn4a08.png", false}, {"basn6a08.png", false}, {"tbrn2c08.png", false},
        {"tbbn3p08.png", false}, {"tbwn0g16.png", false}, {"basn6a16.png", false},
    };
    std::size_t opaque = 0, named_seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || name[0] == 'x') continue;
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(ImageIODecode(file.data(), file.size(), [&](std::size_t w, std::size_t h) {
            rgba.assign(w * h * 4, 0);
            return static_cast<void*>(rgba.data());
        }));
        bool everyPixelOpaque = true;
        for (std::size_t i = 3; i < rgba.size(); i += 4) everyPixelOpaque = everyPixelOpaque && rgba[i] == 255;
        const bool calledOpaque = ImageIODecodesOpaque(file.data(), file.size());
        if (calledOpaque) {
            ++opaque;
            EXPECT_TRUE(everyPixelOpaque);
        }
        if (const auto expected = named.find(name); expected != named.end()) {
            ++named_seen;
            EXPECT_EQ(calledOpaque, expected->second);
        }
    }
    EXPECT_EQ(named_seen, named.size());
    EXPECT_GT(opaque, 50u);
    // Cut inside the header, or no image at all: not known to be opaque.
    std::ifstream in(kSuite / "basn2c08.png", std::ios::binary);
    const std::vector<std::uint8_t> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(ImageIODecodesOpaque(plain.data(), 20));
    EXPECT_FALSE(ImageIODecodesOpaque("GIF89a", 6));
}

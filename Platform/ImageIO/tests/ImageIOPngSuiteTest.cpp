// PngSuite, every file: the valid ones read to the pixels of a reference decoder (libpng's full
// interface, run once; fixtures/pngsuite-reference.txt holds a checksum of each file's RGBA bytes),
// the corrupt ones (x*) are refused with a reason.
#include "ImageIO/ImageIOCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

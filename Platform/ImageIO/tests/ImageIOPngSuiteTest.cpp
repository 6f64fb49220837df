// PngSuite, every file: the valid ones read to the pixels of a reference decoder (libpng's full
// interface, run once; fixtures/pngsuite-reference.txt holds a checksum of each file's RGBA bytes),
// the corrupt ones (x*) are refused with a reason; read with premultiplied alpha and, without
// their gAMA chunks, as libpng's simplified reader reads them.
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "ImageIOFixtures.h"
#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace tessel {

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

// What each corrupt file is refused with, in plain words: a signature damaged (by a text-mode
// copy's line endings among others) leaves no PNG at all; the rest are damaged.
const std::map<std::string, std::string> kCorruptFiles = {
    {"xc1n0g08.png", "the picture's data are damaged"},  // colour type 1
    {"xc9n2c08.png", "the picture's data are damaged"},  // colour type 9
    {"xcrn0g04.png", "not a PNG or JPEG image"},         // its line ends copied as text (CR)
    {"xcsn0g01.png", "the picture's data are damaged"},  // an IDAT's checksum
    {"xd0n2c08.png", "the picture's data are damaged"},  // bit depth 0
    {"xd3n2c08.png", "the picture's data are damaged"},  // bit depth 3
    {"xd9n2c08.png", "the picture's data are damaged"},  // bit depth 99
    {"xdtn0g01.png", "the picture's data are damaged"},  // no IDAT
    {"xhdn0g08.png", "the picture's data are damaged"},  // IHDR's checksum
    {"xlfn0g04.png", "not a PNG or JPEG image"},         // its line ends copied as text (LF)
    {"xs1n0g01.png", "not a PNG or JPEG image"},         // signature bytes wrong
    {"xs2n0g01.png", "not a PNG or JPEG image"},
    {"xs4n0g01.png", "not a PNG or JPEG image"},
    {"xs7n0g01.png", "not a PNG or JPEG image"},
};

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
            const auto reason = kCorruptFiles.find(name);
            ASSERT_NE(reason, kCorruptFiles.end());
            EXPECT_EQ(error, ImageIOQuotedName(entry.path().string()) + ": " + reason->second);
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

namespace {

std::vector<std::uint8_t> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The file without its chunks of `type`.
std::vector<std::uint8_t> withoutChunks(const std::vector<std::uint8_t>& png, const char* type)
{
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t end = at + 12 + bigEndian32(&png[at]);
        if (std::memcmp(&png[at + 4], type, 4) != 0)
            out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.begin() + std::ptrdiff_t(end));
        at = end;
    }
    return out;
}

// libpng's simplified reader on the bytes, as RGBA: what an 8-bit file reads to.
std::vector<std::uint8_t> simplifiedRead(const std::vector<std::uint8_t>& png)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> rgba;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return rgba;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
    return rgba;
}

struct Decoded {
    bool read = false;
    std::vector<std::uint8_t> rgba;
    std::string error;
};

Decoded decodeFile(const fs::path& path, ImageIOAlpha alpha)
{
    Decoded decoded;
    ImageIOOrientation orientation = ImageIOOrientation::Up;
    decoded.read = ImageIODecodeFileStored(
        path.string(),
        [&](std::size_t w, std::size_t h) {
            decoded.rgba.assign(w * h * 4, 0);
            return static_cast<void*>(decoded.rgba.data());
        },
        alpha, &orientation, &decoded.error);
    return decoded;
}

class ImageIOPngSuiteFiles : public imageio_test::FolderTest {
protected:
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const fs::path path = dir_ / name;
        EXPECT_TRUE(imageio_test::writeFile(path.string(), bytes));
        return path;
    }
};

}  // namespace

// Every file as it is and without its gAMA chunk (so that files of every layout, interlaced or
// not, with alpha or not, are read row by row): premultiplied pixels are the straight ones
// premultiplied, and a file of 8 bits or fewer reads to what libpng's simplified reader gives.
TEST_F(ImageIOPngSuiteFiles, PremultipliedPixelsAreTheStraightOnesPremultipliedAndFilesOfEightBitsAsLibpngReadsThem)
{
    std::size_t eightBitsOrFewer = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || name[0] == 'x') continue;
        const std::vector<std::uint8_t> file = readWhole(entry.path());
        for (const bool stripped : {false, true}) {
            SCOPED_TRACE(name + (stripped ? " without gAMA" : ""));
            const std::vector<std::uint8_t> bytes = stripped ? withoutChunks(file, "gAMA") : file;
            const fs::path path = write(name, bytes);
            const Decoded straight = decodeFile(path, ImageIOAlpha::Straight);
            const Decoded premultiplied = decodeFile(path, ImageIOAlpha::Premultiplied);
            ASSERT_TRUE(straight.read) << straight.error;
            ASSERT_TRUE(premultiplied.read) << premultiplied.error;
            std::vector<std::uint8_t> expected = straight.rgba;
            ImageIOPremultiply(expected.data(), expected.size() / 4);
            EXPECT_EQ(premultiplied.rgba, expected);
            // IHDR's bit depth.
            if (bytes[24] != 16) {
                ++eightBitsOrFewer;
                EXPECT_EQ(straight.rgba, simplifiedRead(bytes));
            }
        }
    }
    EXPECT_GE(eightBitsOrFewer, 200u);
}

// The row-by-row reading keeps every check: a byte damaged anywhere in the image data (the
// compressed stream's own checksum included) or in a chunk's CRC, or a file cut short, is refused,
// each in its plain words.
TEST_F(ImageIOPngSuiteFiles, DamagedOrCutFilesReadRowByRowAreRefused)
{
    for (const char* name :
         {"basn2c08.png", "basn6a08.png", "basi2c08.png", "basi6a08.png", "basn3p08.png", "tbbn0g04.png"}) {
        const std::vector<std::uint8_t> file = withoutChunks(readWhole(kSuite / name), "gAMA");
        std::size_t firstData = 0, lastDataEnd = 0;
        for (std::size_t at = 8; at + 12 <= file.size(); at += 12 + bigEndian32(&file[at])) {
            if (std::memcmp(&file[at + 4], "IDAT", 4) != 0) continue;
            if (!firstData) firstData = at + 8;
            lastDataEnd = at + 8 + bigEndian32(&file[at]);
        }
        ASSERT_GT(lastDataEnd, firstData + 8) << name;
        struct Case {
            const char* what;
            std::size_t at;
        };
        const Case damaged[] = {
            {"the first byte of data", firstData + 2},
            {"a byte amid the data", (firstData + lastDataEnd) / 2},
            {"the stream's checksum", lastDataEnd - 1},
            {"the last IDAT's CRC", lastDataEnd},
        };
        for (const Case& c : damaged) {
            SCOPED_TRACE(std::string(name) + ", damaged in " + c.what);
            std::vector<std::uint8_t> bytes = file;
            bytes[c.at] ^= 0x10;
            for (const ImageIOAlpha alpha : {ImageIOAlpha::Straight, ImageIOAlpha::Premultiplied}) {
                const Decoded decoded = decodeFile(write("damaged.png", bytes), alpha);
                EXPECT_FALSE(decoded.read);
                EXPECT_EQ(decoded.error, "the picture's data are damaged");
            }
        }
        const Case cuts[] = {
            {"in the data", (firstData + lastDataEnd) / 2},
            {"before the stream's checksum", lastDataEnd - 4},
            {"before the last IDAT's CRC", lastDataEnd},
        };
        for (const Case& c : cuts) {
            SCOPED_TRACE(std::string(name) + ", cut " + c.what);
            const std::vector<std::uint8_t> bytes(file.begin(), file.begin() + std::ptrdiff_t(c.at));
            const Decoded decoded = decodeFile(write("cut.png", bytes), ImageIOAlpha::Premultiplied);
            EXPECT_FALSE(decoded.read);
            EXPECT_EQ(decoded.error, "the file is cut short");
        }
    }
}

// A reader tells of its rows as it finishes them: in order, each told row already final, the last
// count the height; an interlaced file (whose rows are final only at its end) and a file read
// whole by libpng's simplified reader tell once. A JPEG alike.
TEST_F(ImageIOPngSuiteFiles, RowsAreToldInOrderOnceTheirPixelsAreFinal)
{
    std::vector<std::uint8_t> samples(40 * 30 * 3);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 7 % 251);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool rowByRow;
    };
    const Case cases[] = {
        {"basn2c08.png without gAMA", withoutChunks(readWhole(kSuite / "basn2c08.png"), "gAMA"), true},
        {"basn6a08.png without gAMA", withoutChunks(readWhole(kSuite / "basn6a08.png"), "gAMA"), true},
        {"basi2c08.png without gAMA", withoutChunks(readWhole(kSuite / "basi2c08.png"), "gAMA"), false},
        {"basn2c08.png with gAMA", readWhole(kSuite / "basn2c08.png"), false},
        {"a JPEG", imageio_test::encodeJPEG(samples, 40, 30, {}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgba;
        std::size_t width = 0;
        std::vector<std::size_t> told;
        // Each told row as it was when told.
        std::vector<std::vector<std::uint8_t>> seen;
        ImageIOOrientation orientation{};
        std::string error;
        const bool read = ImageIODecodeFileStored(
            write("rows", c.bytes).string(),
            [&](std::size_t w, std::size_t h) {
                width = w;
                rgba.assign(w * h * 4, 0);
                return static_cast<void*>(rgba.data());
            },
            ImageIOAlpha::Premultiplied, &orientation, &error,
            [&](std::size_t rows) {
                told.push_back(rows);
                seen.emplace_back(rgba.begin() + std::ptrdiff_t((rows - 1) * width * 4),
                                  rgba.begin() + std::ptrdiff_t(rows * width * 4));
            });
        ASSERT_TRUE(read) << error;
        const std::size_t height = rgba.size() / (width * 4);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), height);
        EXPECT_EQ(told.size(), c.rowByRow ? height : 1u);
        for (std::size_t i = 0; i < told.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(told[i], told[i - 1]);
            }
            EXPECT_TRUE(
                std::equal(seen[i].begin(), seen[i].end(), rgba.begin() + std::ptrdiff_t((told[i] - 1) * width * 4)))
                << "row " << told[i] - 1 << " changed after it was told";
        }
    }
}

}  // namespace tessel

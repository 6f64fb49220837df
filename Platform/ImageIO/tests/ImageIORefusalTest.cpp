// A file that cannot be read is refused in plain words, whichever library read it: cut short, its
// picture's data ending early or damaged, a kind of PNG or JPEG not supported. Every seed of the
// image fuzzer (PNGs and JPEGs of each kind the readers take) is damaged each way it can be; the
// library's own words go to the log, never into the reason.
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"

#include "ImageIOFixtures.h"
#include "ImageIOTestSupport.h"

#include "Foundation/NSLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

const fs::path kSeeds = FUZZ_SEEDS_DIR;

// The decoder's error must equal one of these strings exactly, since each damage's reason is
// compared whole with EXPECT_EQ.
constexpr const char* kCutShort = "the file is cut short";
constexpr const char* kDataEndEarly = "the picture's data end before the picture does";
constexpr const char* kDamaged = "the picture's data are damaged";
constexpr const char* kUnsupportedPNG = "an unsupported kind of PNG";
constexpr const char* kUnsupportedJPEG = "an unsupported kind of JPEG";

using Bytes = std::vector<std::uint8_t>;

// Reads every byte, whitespace included, because istreambuf_iterator does not skip; a file that
// cannot be opened gives an empty vector.
Bytes readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Most significant byte first, as PNG chunk lengths are stored: bytes 00 00 00 0D give 13. The
// caller must have four bytes at p.
std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The inverse of bigEndian32: i = 0 shifts by 24 and writes the top byte first.
void putBigEndian32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(value >> (24 - 8 * i));
}

// Where a PNG's chunk of that type starts (its length field), if it has one.
std::optional<std::size_t> pngChunk(const Bytes& png, const char* type)
{
    // Starts after the 8-byte signature. A chunk is 4 bytes of length, 4 of type, its data and a
    // 4-byte CRC, so the next chunk is 12 + length further on: an IHDR of length 13 at 8 puts the
    // next chunk at 33. The walk stops once fewer than 12 bytes remain.
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + bigEndian32(&png[at]))
        if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    return std::nullopt;
}

std::size_t pngChunkCount(const Bytes& png, const char* type)
{
    std::size_t count = 0;
    // The same walk as pngChunk, counting every chunk of the type rather than stopping at the
    // first.
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + bigEndian32(&png[at]))
        count += std::memcmp(&png[at + 4], type, 4) == 0;
    return count;
}

// The chunk at `at` with its checksum made right again.
void fixChecksum(Bytes& png, std::size_t at)
{
    const std::uint32_t size = bigEndian32(&png[at]);
    // The CRC covers the type and the data (size + 4 bytes from at + 4) and sits right after the
    // data, at at + 8 + size.
    putBigEndian32(&png[at + 8 + size], std::uint32_t(crc32(0L, &png[at + 4], uInt(size + 4))));
}

// Where a JPEG's first segment of that marker starts (its 0xFF), if it has one before the scan's data.
std::optional<std::size_t> jpegSegment(const Bytes& jpeg, std::uint8_t marker)
{
    // Starts after the 2-byte start-of-image marker. A segment is 0xFF, its marker and a two-byte
    // length that counts itself but not the marker, so the next one is at at + 2 + length. The
    // walk stops at a byte other than 0xFF.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;
         at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3])) {
        if (jpeg[at + 1] == marker) return at;
        // After the start-of-scan, entropy-coded data follow with no length to step over.
        // Start-of-scan is checked as a match first, so asking for 0xDA still finds it.
        if (jpeg[at + 1] == 0xDA) break;
    }
    return std::nullopt;
}

// The frame header, whichever process it names (baseline, extended, progressive).
std::optional<std::size_t> jpegFrame(const Bytes& jpeg)
{
    // The markers are tried in this order, and the first one found wins.
    for (std::uint8_t marker : {0xC0, 0xC1, 0xC2})
        if (auto at = jpegSegment(jpeg, marker)) return at;
    return std::nullopt;
}

// A damage done to a seed, and the reason it must be refused with; nullopt when the seed has
// nothing to damage that way.
struct Damage {
    // Named in the failure trace together with the seed.
    const char* what;
    // Takes its own copy of the seed and returns the damaged bytes.
    std::function<std::optional<Bytes>(Bytes)> apply;
    // The exact error the decoder must give for this damage.
    const char* reason;
};

const std::vector<Damage>& pngDamages()
{
    // Built once, on the first call, and shared by every seed.
    static const std::vector<Damage> damages = {
        {"cut in its image data",
         [](Bytes png) -> std::optional<Bytes> {
             const auto data = pngChunk(png, "IDAT");
             if (!data) return std::nullopt;
             // Keeps the file up to the middle of the first IDAT's data, with no CRC or IEND after
             // it: a length of 1000 at 33 leaves 33 + 8 + 500 = 541 bytes.
             png.resize(*data + 8 + bigEndian32(&png[*data]) / 2);
             return png;
         },
         kCutShort},
        {"its pixels whole, its end missing",
         [](Bytes png) -> std::optional<Bytes> {
             const auto end = pngChunk(png, "IEND");
             if (!end) return std::nullopt;
             // Cuts right before IEND, so every chunk before it, every IDAT included, stays whole.
             png.resize(*end);
             return png;
         },
         kCutShort},
        {"a byte of its image data changed",
         [](Bytes png) -> std::optional<Bytes> {
             const auto data = pngChunk(png, "IDAT");
             if (!data) return std::nullopt;
             // Flips one bit of the middle byte of the first IDAT's data, leaving its CRC as it
             // was.
             png[*data + 8 + bigEndian32(&png[*data]) / 2] ^= 0x10;
             return png;
         },
         kDamaged},
        {"its header's checksum wrong",
         [](Bytes png) -> std::optional<Bytes> {
             // 8 bytes of signature, plus IHDR's 8 bytes of length and type, plus its 13 bytes of
             // data, lands on the first byte of IHDR's CRC.
             png[8 + 8 + 13] ^= 0x01;
             return png;
         },
         kDamaged},
        {"its image data ending early, checksums right",
         [](Bytes png) -> std::optional<Bytes> {
             const auto data = pngChunk(png, "IDAT");
             // Needs exactly one IDAT, so that no later IDAT carries on the stream that was
             // shortened.
             if (!data || pngChunkCount(png, "IDAT") != 1) return std::nullopt;
             const std::uint32_t size = bigEndian32(&png[*data]);
             const std::uint32_t kept = size / 2;
             // Drops the second half of the data: with a size of 1000, data bytes 500 to 999 go.
             // The length and CRC are then rewritten, so every chunk is well formed but the
             // compressed stream stops early.
             png.erase(png.begin() + std::ptrdiff_t(*data + 8 + kept), png.begin() + std::ptrdiff_t(*data + 8 + size));
             putBigEndian32(&png[*data], kept);
             fixChecksum(png, *data);
             return png;
         },
         kDataEndEarly},
        {"a critical chunk of another maker",
         [](Bytes png) -> std::optional<Bytes> {
             // An uppercase first letter of the type marks the chunk as critical, so a reader that
             // does not know it must refuse the file. The CRC bytes are zeros until fixChecksum
             // fills them in.
             Bytes chunk = {0, 0, 0, 4, 'X', 'D', 'A', 'T', 1, 2, 3, 4, 0, 0, 0, 0};
             // Inserted at 8 + 12 + 13 = 33, right after IHDR.
             png.insert(png.begin() + 8 + 12 + 13, chunk.begin(), chunk.end());
             fixChecksum(png, 8 + 12 + 13);
             return png;
         },
         kUnsupportedPNG},
    };
    return damages;
}

const std::vector<Damage>& jpegDamages()
{
    static const std::vector<Damage> damages = {
        {"cut in its scan",
         [](Bytes jpeg) -> std::optional<Bytes> {
             // Keeps three quarters of the bytes and drops the end-of-image marker: 4000 bytes
             // become 3000.
             jpeg.resize(jpeg.size() * 3 / 4);
             return jpeg;
         },
         kCutShort},
        {"cut in its frame header",
         [](Bytes jpeg) -> std::optional<Bytes> {
             const auto frame = jpegFrame(jpeg);
             if (!frame) return std::nullopt;
             // Keeps 0xFF, the marker, the two length bytes, the precision byte and the first
             // height byte, so the file ends inside the frame header.
             jpeg.resize(*frame + 6);
             return jpeg;
         },
         kCutShort},
        {"cut in its first scan's data and closed by its end marker",
         [](Bytes jpeg) -> std::optional<Bytes> {
             const auto scan = jpegSegment(jpeg, 0xDA);
             if (!scan) return std::nullopt;
             // The scan header's length counts from its length field, so data is the first byte of
             // the entropy-coded data.
             const std::size_t data = *scan + 2 + (std::size_t(jpeg[*scan + 2]) << 8 | jpeg[*scan + 3]);
             // The data run to the next marker: 0xFF followed by neither a stuffed 0 nor a restart.
             std::size_t end = data;
             // The mask 0xF8 == 0xD0 matches the restart markers 0xD0 to 0xD7, which belong to the
             // data. Without a closing marker the loop stops one byte before the end.
             while (end + 1 < jpeg.size() &&
                    !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
                 ++end;
             // Keeps the bytes up to the midpoint between the data's start and end, then closes
             // the file properly with end-of-image: data at 600 ending at 2600 keep 1600 bytes,
             // then FF D9.
             jpeg.resize((data + end) / 2);
             jpeg.insert(jpeg.end(), {0xFF, 0xD9});
             return jpeg;
         },
         kDataEndEarly},
        {"its first quantisation table renumbered",
         [](Bytes jpeg) -> std::optional<Bytes> {
             const auto table = jpegSegment(jpeg, 0xDB);
             if (!table) return std::nullopt;
             // The byte after the length holds the precision in its high four bits and the table
             // number in its low four. The precision is kept and the number becomes 3.
             jpeg[*table + 4] = std::uint8_t((jpeg[*table + 4] & 0xF0) | 3);
             return jpeg;
         },
         kDamaged},
        {"its scan naming a component the frame lacks",
         [](Bytes jpeg) -> std::optional<Bytes> {
             const auto scan = jpegSegment(jpeg, 0xDA);
             if (!scan) return std::nullopt;
             // At +4 is the scan's component count and at +5 its first component selector. Adding
             // 50, with wraparound as a uint8_t, names an id the frame lacks.
             jpeg[*scan + 5] = std::uint8_t(jpeg[*scan + 5] + 50);
             return jpeg;
         },
         kDamaged},
        {"a lossless frame",
         [](Bytes jpeg) -> std::optional<Bytes> {
             const auto frame = jpegFrame(jpeg);
             if (!frame) return std::nullopt;
             // Turns the frame marker into 0xC3, the lossless process.
             jpeg[*frame + 1] = 0xC3;
             return jpeg;
         },
         kUnsupportedJPEG},
        {"12-bit samples",
         [](Bytes jpeg) -> std::optional<Bytes> {
             const auto frame = jpegFrame(jpeg);
             if (!frame) return std::nullopt;
             // The byte after the frame's length is the sample precision.
             jpeg[*frame + 4] = 12;
             return jpeg;
         },
         kUnsupportedJPEG},
    };
    return damages;
}

std::vector<fs::path> seeds()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSeeds)) files.push_back(entry.path());
    // directory_iterator gives no set order; sorting keeps the runs and their traces in the same
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

class ImageIORefusal : public imageio_test::FolderTest {};

TEST_F(ImageIORefusal, EveryDamagedSeedIsRefusedInPlainWords)
{
    std::size_t pngs = 0, jpegs = 0, refusals = 0;
    for (const fs::path& seed : seeds()) {
        const Bytes whole = readWhole(seed);
        const bool png = seed.extension() == ".png";
        (png ? pngs : jpegs)++;
        {
            imageio_test::Image image;
            std::string error;
            // The seed must decode while whole, so any refusal below comes from the damage and not
            // from the seed.
            ASSERT_TRUE(ImageIODecode(whole.data(), whole.size(), imageio_test::into(&image), &error))
                << seed.filename() << ": " << error;
        }
        for (const Damage& damage : png ? pngDamages() : jpegDamages()) {
            const std::optional<Bytes> damaged = damage.apply(whole);
            // A damage that does not apply to this seed is neither run nor counted.
            if (!damaged) continue;
            SCOPED_TRACE(seed.filename().string() + ", " + damage.what);
            ++refusals;
            imageio_test::Image image;
            std::string error;
            const NSLogCapture log;
            EXPECT_FALSE(ImageIODecode(damaged->data(), damaged->size(), imageio_test::into(&image), &error));
            EXPECT_EQ(error, damage.reason);
            // The library's words, with the reason, in one line of the log.
            ASSERT_EQ(log.lines().size(), 1u);
            // rfind(prefix, 0) == 0 is true only when the line starts with the prefix. The
            // library's own message after the quote mark is not checked.
            EXPECT_EQ(log.lines()[0].rfind(std::string("an image in memory: cannot be read (") + damage.reason + "); " +
                                               (png ? "libpng" : "libjpeg") + " says \"",
                                           0),
                      0u)
                << log.lines()[0];
        }
    }
    // These floors keep the test from passing with nothing checked, for example when the seed
    // folder is empty or missing files.
    EXPECT_GE(pngs, 7u);
    EXPECT_GE(jpegs, 7u);
    EXPECT_GE(refusals, 90u);
}

// Read from a file, the reason follows the file's name, quoted as every name a person gave is.
TEST_F(ImageIORefusal, AFilesRefusalNamesItQuoted)
{
    const Bytes jpeg = readWhole(kSeeds / "rgb.jpg");
    const fs::path path = dir_ / "two\nlines.jpg";
    // Writes the first half of a seed that decodes whole, under a name that holds a newline.
    ASSERT_TRUE(imageio_test::writeFile(path.string(), Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2))));
    imageio_test::Image image;
    std::string error;
    const NSLogCapture log;
    EXPECT_FALSE(ImageIODecodeFile(path.string(), imageio_test::into(&image), &error));
    // The name goes through ImageIOQuotedName, so the newline in it stays out of the error; the
    // next line checks that.
    EXPECT_EQ(error, ImageIOQuotedName(path.string()) + ": " + kCutShort);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The log line is expected to hold libjpeg's own message after the reason.
    EXPECT_TRUE(log.contains(ImageIOQuotedName(path.string()) + ": cannot be read (" + kCutShort +
                             "); libjpeg says \"Premature end of JPEG file\""));
}

}  // namespace

}  // namespace tessel

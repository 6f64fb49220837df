// The mask catalogue and the resource folder the build draws from it, and every generator swept
// over the generated masks.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

#include "Export/QZImageGroups.h"
#include "Model/QZPropertyList.h"
#include "QZGeneratorCases.h"
#include "QZMaskCatalogue.h"
#include "QZMaskGlyphs.h"
#include "QZPreviewArtwork.h"
#include "Render/NSImageProvider.h"
#include "support/QZProbeMasks.h"
#include "support/QZTestImages.h"

namespace customizer::testing {
namespace {

namespace fs = std::filesystem;
using namespace customizer::masks;

// Reads the icon names from the source tree's Resources plist. A failed read is recorded as a
// nonfatal failure carrying the reader's error and returns an empty list, so callers still run and
// fail on their own checks.
std::vector<std::string> iconList()
{
    std::string error;
    auto names =
        QZReadStringList(std::string(TESSEL_CUSTOMIZER_SOURCE_DIR) + "/Resources/CustomizationIconList.plist", &error);
    EXPECT_TRUE(names) << error;
    return names ? *names : std::vector<std::string>{};
}

// Indexes the catalogue built from the icon list by mask name. A name produced twice fails the
// test, and since emplace keeps the first entry, the later duplicate is dropped.
std::map<std::string, QZMaskEntry> catalogue()
{
    std::map<std::string, QZMaskEntry> byName;
    for (QZMaskEntry& entry : QZMaskCatalogue(iconList())) {
        // The name is copied before the entry is moved into the map, so the failure message can
        // still print it.
        std::string name = entry.name;
        EXPECT_TRUE(byName.emplace(name, std::move(entry)).second) << name << " twice";
    }
    return byName;
}

TEST(QZMaskCatalogue, SizesSuitTheirWritersAndTwinsAreTwiceTheirPlainMasks)
{
    auto masks = catalogue();
    int twins = 0;
    for (const auto& [name, entry] : masks) {
        // Each writer needs its sizes divisible by the factor that oneTimesWidth below divides by:
        // 8 for FourTimes and 2 for DoubleResolution. For example, a FourTimes mask 200 wide
        // passes and one 202 wide fails.
        int multiple = entry.writer == QZMaskWriter::FourTimes ? 8 : entry.writer == QZMaskWriter::DoubleResolution ? 2 : 1;
        EXPECT_TRUE(entry.width % multiple == 0 && entry.height % multiple == 0) << name;
        std::string plain;
        // A twin is marked either by a "-retina" suffix or by a "retina_" prefix, and stripping
        // the mark gives the plain name: "x-retina" and "retina_x" both give "x". The size test
        // keeps a bare "-retina" from counting, and names with neither mark leave plain empty and
        // are skipped.
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "-retina") == 0) plain = name.substr(0, name.size() - 7);
        if (name.compare(0, 7, "retina_") == 0) plain = name.substr(7);
        if (plain.empty()) continue;
        ++twins;
        auto twin = masks.find(plain);
        ASSERT_NE(twin, masks.end()) << name << " has no plain twin";
        EXPECT_EQ(entry.width, 2 * twin->second.width) << name;
        EXPECT_EQ(entry.height, 2 * twin->second.height) << name;
    }
    // The expected count works out to 3 + 24 + 6 + 20 = 53 twins; each halved term counts one twin
    // per plain and retina pair in its group.
    EXPECT_EQ(twins, 3 + 48 / 2 + 12 / 2 + 40 / 2);  // back button, restore callout, gallery rims and overlays, gallery cells
    // The loop above checks only divisibility and doubling, so this mask's stated 250x250 is
    // checked directly against its entry.
    const QZMaskEntry& noise = masks.at("uniform_noise_strong250x250");
    EXPECT_EQ(noise.width, 250);
    EXPECT_EQ(noise.height, 250);
}

// The editor stretches these images between cap insets: at 1x each must be wider than its caps.
TEST(QZMaskCatalogue, OneTimesSizesFitTheEditorsCapInsets)
{
    auto masks = catalogue();
    // Converts a catalogue width back to 1x by the same divisors as the size test. masks.at throws
    // on a name missing from the catalogue, and gtest reports the exception as a failure of this
    // test.
    auto oneTimesWidth = [&](const std::string& name) {
        const QZMaskEntry& e = masks.at(name);
        return e.writer == QZMaskWriter::FourTimes ? e.width / 8 : e.writer == QZMaskWriter::DoubleResolution ? e.width / 2 : e.width;
    };
    struct Fit {
        const char* mask;
        int atLeast;
    } fits[] = {
        {"radio_stroke_l", 30}, {"radio_stroke_r", 30}, {"radio_stroke", 15}, {"radio_stroke_s", 45},
        {"goo_glow_l", 47},     {"goo_glow_r", 47},     {"adj_selected_inner", 61}, {"button_core", 21},
        {"back_stroke", 25},    {"conveyor_core", 15},  {"conveyor_half_core", 15}, {"meme_field_core", 53},
        {"restore-r-core", 35}, {"restore-l-core", 35},
    };
    // Each listed mask must be at least as wide at 1x as its minimum; for example, radio_stroke_s
    // needs 45.
    for (const Fit& fit : fits) EXPECT_GE(oneTimesWidth(fit.mask), fit.atLeast) << fit.mask;
    // The previews assume the editor's 24-point button; small knobs fit the editor's 36-point knob view.
    EXPECT_EQ(oneTimesWidth("button_core"), 24);
    // The width goes through oneTimesWidth, but the height is divided by 8 whatever the writer, so
    // this height check treats the knob as a FourTimes mask.
    for (const char* knob : {"knob_small_bezel"}) {
        EXPECT_LE(oneTimesWidth(knob), 36);
        EXPECT_LE(masks.at(knob).height / 8, 36);
    }
    EXPECT_GT(masks.at("restore-r-core").height, 40);  // caps 20 above and below
}

TEST(QZMaskCatalogue, IconListNamesTheEditorsToolIconsAndEachHasAPictogram)
{
    // The plugins plist is scanned as plain text rather than parsed, so only the literal
    // "<string>tool-…png</string>" form is found.
    std::vector<std::string> names = iconList();
    // The editor's tool table names its icons "tool-<key>.png".
    std::ifstream plugins(TESSEL_SDK_PLUGINS_PLIST);
    std::stringstream text;
    text << plugins.rdbuf();
    std::set<std::string> toolIcons;
    std::string xml = text.str();
    // Each match yields the text between the 8-character "<string>" and the next ".png</string>",
    // so "<string>tool-crop.png</string>" gives "tool-crop". The next search starts at at + 1 so
    // that it moves past the match just found.
    for (size_t at = xml.find("<string>tool-"); at != std::string::npos; at = xml.find("<string>tool-", at + 1)) {
        size_t end = xml.find(".png</string>", at);
        ASSERT_NE(end, std::string::npos);
        toolIcons.insert(xml.substr(at + 8, end - at - 8));
    }
    // Both the set and the list must hold 16 names and be equal, so the list has no duplicates and
    // names exactly the editor's tools.
    EXPECT_EQ(toolIcons.size(), 16u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), toolIcons);
    EXPECT_EQ(names.size(), 16u);

    // The fixed icon names are added to the tool icons, and every name must map to a glyph key
    // that QZTraceGlyph can trace.
    names.insert(names.end(), QZFixedIconNames().begin(), QZFixedIconNames().end());
    // A 1x1 surface is enough because only whether each trace succeeds is checked, not what it
    // draws.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    for (const std::string& name : names) EXPECT_TRUE(QZTraceGlyph(cr, QZGlyphKeyForIconName(name))) << name;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(QZMaskCatalogue, TheBuiltResourceFolderHoldsExactlyTheCatalogue)
{
    auto masks = catalogue();
    std::set<std::string> files;
    // Only .png files count, compared by stem. The folder must therefore hold exactly the
    // catalogued masks plus the preview artworks that are PNGs, with nothing extra and nothing
    // missing.
    for (const auto& item : fs::directory_iterator(TESSEL_CUSTOMIZER_RESOURCES_DIR))
        if (item.path().extension() == ".png") files.insert(item.path().stem().string());
    std::set<std::string> catalogued;
    for (const auto& [name, entry] : masks) catalogued.insert(name);
    for (const QZPreviewArtwork& artwork : QZPreviewArtworks())
        if (fs::path(artwork.fileName).extension() == ".png") catalogued.insert(fs::path(artwork.fileName).stem());
    EXPECT_EQ(files, catalogued);
    // Each mask is then loaded through the resource-folder provider and must have its catalogued
    // pixel size.
    NSResourceFolderImageProvider folder(TESSEL_CUSTOMIZER_RESOURCES_DIR);
    for (const auto& [name, entry] : masks) {
        NSImagePtr image = folder.imageNamed(name + ".png");
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->size(), CGSizeMake(entry.width, entry.height)) << name;
    }
    EXPECT_TRUE(fs::exists(fs::path(TESSEL_CUSTOMIZER_RESOURCES_DIR) / "CustomizationIconList.plist"));
}

// ok stays false on any failure, and centre is filled only when the image has three components.
struct DecodedJpeg {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    CGColor centre{};
};

// The whole file through libjpeg, as a viewer would read it; a corrupt file answers !ok.
DecodedJpeg decodeJpeg(const fs::path& path)
{
    DecodedJpeg decoded;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return decoded;
    // The error manager is the first member, so the pointer libjpeg hands back through info->err
    // can be cast to the whole Failure to reach its jump buffer.
    struct Failure {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } failure{};
    jpeg_decompress_struct jpeg{};
    jpeg.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
    };
    failure.manager.emit_message = [](j_common_ptr info, int level) {
        if (level < 0) std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);  // a warning is a fault here
    };
    // The row buffer is declared before setjmp, so a jump back lands after its construction, and
    // it is destroyed normally on either return.
    std::vector<JSAMPLE> row;
    // setjmp returns 0 on the first pass. A later longjmp from either handler returns 1 here,
    // where the decompressor and the file are released and a default result with ok false is
    // returned.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&jpeg);
        std::fclose(file);
        return DecodedJpeg{};
    }
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    jpeg_start_decompress(&jpeg);
    decoded.width = int(jpeg.output_width);
    decoded.height = int(jpeg.output_height);
    decoded.components = jpeg.output_components;
    // The buffer holds one scanline of width × components samples, for example 640 × 3 = 1920 for
    // an RGB image 640 wide.
    row.resize(size_t(jpeg.output_width) * size_t(jpeg.output_components));
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW rows[] = {row.data()};
        // The test happens before the read because each read advances output_scanline. For a
        // height of 480, the row read while the counter is 240 is the centre row.
        const bool centreRow = int(jpeg.output_scanline) == decoded.height / 2;
        jpeg_read_scanlines(&jpeg, rows, 1);
        if (centreRow && decoded.components == 3) {
            // Each pixel is three samples, so the middle pixel starts at sample (width / 2) × 3.
            const JSAMPLE* p = &row[size_t(decoded.width / 2) * 3];
            decoded.centre = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
        }
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    std::fclose(file);
    // ok is set only after the whole file has been decompressed and finished without a jump.
    decoded.ok = true;
    return decoded;
}

// The panels' fixed pictures are in the folder at their sizes, the photos as whole RGB JPEG
// files that show what was drawn.
TEST(QZPreviewArtwork, TheBuiltResourceFolderHoldsEachPictureAtItsSize)
{
    const fs::path folder = TESSEL_CUSTOMIZER_RESOURCES_DIR;
    std::set<std::string> names;
    NSResourceFolderImageProvider pngs(folder.string());
    for (const QZPreviewArtwork& artwork : QZPreviewArtworks()) {
        names.insert(artwork.fileName);
        const fs::path path = folder / artwork.fileName;
        if (path.extension() == ".jpg") {
            const DecodedJpeg jpeg = decodeJpeg(path);
            ASSERT_TRUE(jpeg.ok) << path;
            EXPECT_EQ(jpeg.width, artwork.width) << path;
            EXPECT_EQ(jpeg.height, artwork.height) << path;
            EXPECT_EQ(jpeg.components, 3) << path;
            // The same picture drawn here, at its centre, within what JPEG loses.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, artwork.width, artwork.height);
            cairo_t* cr = cairo_create(surface);
            artwork.draw(cr);
            cairo_destroy(cr);
            // The flush completes any pending drawing before the raw pixel data is read.
            cairo_surface_flush(surface);
            // This reads the centre pixel: the row at height / 2 is found by the stride, then
            // column width / 2. In Cairo's ARGB32 each pixel is a native-endian 32-bit word with
            // red in bits 16–23, green in 8–15 and blue in 0–7, which the shifts below extract.
            const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                                   size_t(artwork.height / 2) *
                                                                       size_t(cairo_image_surface_get_stride(surface)));
            const uint32_t drawn = pixels[artwork.width / 2];
            cairo_surface_destroy(surface);
            EXPECT_TRUE(colorNear(
                jpeg.centre, {((drawn >> 16) & 0xff) / 255.0, ((drawn >> 8) & 0xff) / 255.0, (drawn & 0xff) / 255.0, 1},
                12.0 / 255))
                << path;
        } else {
            NSImagePtr image = pngs.imageNamed(artwork.fileName);
            ASSERT_NE(image, nullptr) << path;
            EXPECT_EQ(image->size(), CGSizeMake(artwork.width, artwork.height)) << path;
        }
    }
    // The artwork list must name exactly these four files, so adding or dropping a picture fails
    // here.
    EXPECT_EQ(names, (std::set<std::string>{"statusBar.jpg", "placeholder.jpg", "top_nav_shadow.png",
                                            "bottom_nav_shadow.png"}));

    // A cut-off JPEG is told apart: the check above can fail.
    const fs::path cut = fs::temp_directory_path() / "QZPreviewArtworkCut.jpg";
    // The copy goes under a fixed name in the temp directory, overwriting any copy left behind.
    // Halving its size cuts off the end of the compressed data.
    fs::copy_file(folder / "placeholder.jpg", cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    EXPECT_FALSE(decodeJpeg(cut).ok);
    fs::remove(cut);
}

// Every generator with every flag, state, style, type and suffix, against the generated masks.
TEST(QZGeneratorSweep, EveryGeneratorFindsItsMasksAndTakesTheSizeOfTheNamedOne)
{
    auto masks = catalogue();
    // The spy wraps the resource-folder provider and records every name asked for and every miss,
    // and the checks after the sweep read both lists.
    auto spy = std::make_shared<QZLoaderSpy>(std::make_shared<NSResourceFolderImageProvider>(TESSEL_CUSTOMIZER_RESOURCES_DIR));
    ScopedImageProvider provider(spy);
    QZPalette palette = QZPalette::standard();
    std::set<std::string> generators;
    for (const QZGeneratorCase& c : QZGeneratorCases(iconList())) {
        generators.insert(c.generator);
        std::vector<NSImagePtr> images = c.render(palette);
        ASSERT_EQ(images.size(), c.sizes.size()) << c.generator << " (" << c.variant << ")";
        for (size_t i = 0; i < images.size(); ++i) {
            ASSERT_NE(images[i], nullptr) << c.generator << " (" << c.variant << ")";
            const QZExpectedSize& expected = c.sizes[i];
            // A case that names a mask takes that mask's catalogued size; otherwise its fixed size
            // is expected.
            CGSize size = expected.fixed;
            if (!expected.mask.empty()) {
                auto mask = masks.find(expected.mask);
                ASSERT_NE(mask, masks.end()) << expected.mask;
                size = CGSizeMake(mask->second.width, mask->second.height);
            }
            EXPECT_EQ(images[i]->size(), size) << c.generator << " (" << c.variant << ") image " << i;
            EXPECT_TRUE(images[i]->isValid());
        }
    }
    // No generator asked for an image the folder lacks.
    EXPECT_EQ(spy->misses(), std::vector<std::string>{});
    // Every catalogued mask is asked for by some generator, or (the logos) by the exporter.
    std::set<std::string> requested;
    // Each request carries a four-character extension such as ".png", so dropping the last four
    // characters gives the mask name: "button_core.png" becomes "button_core".
    for (const std::string& name : spy->requests()) requested.insert(name.substr(0, name.size() - 4));
    // The logo names for both the black and the other variant count as used, since the exporter
    // asks for them rather than a generator.
    for (bool black : {true, false})
        for (std::string logo : QZLogoImageNames(black)) requested.insert(logo.substr(0, logo.size() - 4));
    for (const auto& [name, entry] : masks) EXPECT_TRUE(requested.count(name)) << name << " is drawn but never used";
    EXPECT_EQ(generators.size(), 70u);  // the generator functions of the two families
}

}  // namespace
}  // namespace customizer::testing

// The Red-eye tool's Large brush on real flash photos: the close-up of shared/corpora/flash (its
// pupils listed in fixtures/flash-closeup-pupils.txt) at 1000 wide, and made into portraits at other
// scales with lips, a shaded ear and cheek, a pink top and red hair painted from its own skin; and
// the drawn face. Strokes cover each pupil and cross the rest; the full-size photo on the CPU and
// on the GPU and what the person saw on the GPU preview each clear the pupils (at most 10 % of
// their redness left) and change no other pixel by more than 6 levels. The other flash photos of
// the corpus, as they are: strokes through both pupils of each face and across lips, cheeks, ears,
// hair and tops, and over each pupil alone, leave each pupil at most 20 % of its redness and
// change at most 40 pixels outside the pupils by more than 10 levels.
#include "QZToolScriptsSupport.h"

namespace tessel {

namespace tool_scripts {
namespace {

struct Pupil {
    double x, y, radius;
};

// A stroke from one photo pixel to another.
struct Crossing {
    double x1, y1, x2, y2;
};

struct FlashPhoto {
    std::string name;
    Pixels photo;
    std::vector<Pupil> pupils;
    std::vector<Crossing> crossings;
};

// shared/corpora beside the source tree (TESSEL_CORPORA_DIR when set).
fs::path corporaDir()
{
    const char* dir = std::getenv("TESSEL_CORPORA_DIR");
    return dir && *dir ? fs::path(dir) : fs::path(TESSEL_SOURCE_DIR).parent_path() / "shared/corpora";
}

std::vector<Pupil> closeupPupils()
{
    std::ifstream in(fs::path(TESSEL_SOURCE_DIR) / "TesselSDK/tools/tests/fixtures/flash-closeup-pupils.txt");
    std::vector<Pupil> pupils;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Pupil pupil{};
        if (fields >> pupil.x >> pupil.y >> pupil.radius) pupils.push_back(pupil);
    }
    return pupils;
}

using Rgba = std::array<std::uint8_t, 4>;

std::uint8_t byteOf(double v)
{
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// The photo made `width` wide by averaging the pixels each new one covers.
Pixels scaled(const Pixels& photo, std::size_t width)
{
    const double factor = double(photo.width) / double(width);
    const std::size_t height = std::size_t(double(photo.height) / factor);
    return qz_test::makePixels(width, height, [&](std::size_t x, std::size_t y) {
        const std::size_t x0 = std::size_t(double(x) * factor), x1 = std::max(x0 + 1, std::size_t(double(x + 1) * factor));
        const std::size_t y0 = std::size_t(double(y) * factor), y1 = std::max(y0 + 1, std::size_t(double(y + 1) * factor));
        double sum[3] = {0, 0, 0};
        for (std::size_t sy = y0; sy < std::min(y1, photo.height); ++sy)
            for (std::size_t sx = x0; sx < std::min(x1, photo.width); ++sx)
                for (int c = 0; c < 3; ++c) sum[c] += photo.at(sx, sy)[std::size_t(c)];
        const double count = double((std::min(y1, photo.height) - y0) * (std::min(x1, photo.width) - x0));
        return Rgba{byteOf(sum[0] / count), byteOf(sum[1] / count), byteOf(sum[2] / count), 255};
    });
}

double smoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The skin pixel tinted channel by channel, mixed into the photo by `amount`.
void tint(Rgba& pixel, const Rgba& skin, double r, double g, double b, double amount)
{
    const double target[3] = {skin[0] * r, skin[1] * g, skin[2] * b};
    for (int c = 0; c < 3; ++c)
        pixel[std::size_t(c)] = byteOf(pixel[std::size_t(c)] * (1 - amount) + target[c] * amount);
}

// The pupils on the photo scaled by `factor` (pixel centres map to pixel centres), a pixel wider for
// the averaging that mixes the rim into the pixels beside it.
std::vector<Pupil> scaledPupils(const std::vector<Pupil>& pupils, double factor)
{
    std::vector<Pupil> out;
    for (const Pupil& p : pupils)
        out.push_back({(p.x + 0.5) * factor - 0.5, (p.y + 0.5) * factor - 0.5, p.radius * factor + 1.0});
    return out;
}

// The close-up at 640 wide, the face carried on below by its own lower rows, with lips whose
// texture is the skin's, tinted red, creased, a highlight on the lower one and a dark line between.
FlashPhoto withLips(const Pixels& closeup, const std::vector<Pupil>& pupils)
{
    const Pixels face = scaled(closeup, 640);
    const std::size_t height = face.height + 80;
    const double cx = 320, cy = face.height + 34.0, halfWidth = 95, halfHeight = 24;
    Pixels photo = qz_test::makePixels(640, height, [&](std::size_t x, std::size_t y) {
        return y < face.height ? face.at(x, y) : face.at(x, 2 * face.height - 1 - y);
    });
    for (std::size_t y = face.height; y < height; ++y)
        for (std::size_t x = 0; x < 640; ++x) {
            const double dx = (double(x) - cx) / halfWidth, dy = (double(y) - cy) / halfHeight;
            const double e = dx * dx + dy * dy;
            if (e > 1.0) continue;
            const Rgba skin = photo.at(x, y);
            const double edge = 1.0 - smoothStep(0.8, 1.0, e);
            // Fuller and lighter below, with fine upright creases and the flash's highlight.
            const double lower = dy > 0 ? 1.08 : 1.0;
            const double crease = 1.0 - 0.12 * (0.5 + 0.5 * std::cos(dx * 3.14159 * 14.0 + dy * 2.0));
            tint(photo.at(x, y), skin, 0.86 * lower * crease, 0.46 * lower * crease, 0.5 * lower * crease, edge);
            const double hx = (dx - 0.1) / 0.35, hy = (dy - 0.5) / 0.2, shine = hx * hx + hy * hy;
            if (shine < 1.0) tint(photo.at(x, y), Rgba{240, 200, 200, 255}, 1, 1, 1, 0.6 * (1.0 - smoothStep(0.3, 1.0, shine)));
            if (std::abs(dy) * halfHeight <= 1.5 * (1.0 - dx * dx)) tint(photo.at(x, y), Rgba{70, 30, 32, 255}, 1, 1, 1, edge);
        }
    const double factor = 640.0 / double(closeup.width);
    return {"lips", photo, scaledPupils(pupils, factor), {{200, cy - 10, 440, cy - 10}, {200, cy + 10, 440, cy + 10}}};
}

// The close-up at 800 wide with a shaded ear at the right edge, a round shadow on the left cheek, a
// pink top along the bottom and red hair along the top, each shaded from the skin it replaces.
FlashPhoto withEarShadowTopAndHair(const Pixels& closeup, const std::vector<Pupil>& pupils)
{
    Pixels photo = scaled(closeup, 800);
    const Pixels face = photo;
    for (std::size_t y = 0; y < photo.height; ++y)
        for (std::size_t x = 0; x < photo.width; ++x) {
            Rgba& pixel = photo.at(x, y);
            const Rgba skin = face.at(x >= 80 ? x - 80 : x, y);
            const double ex = (double(x) - 772) / 28, ey = (double(y) - 330) / 62, ear = ex * ex + ey * ey;
            if (ear <= 1.0) {
                // Rim, shaded middle (about (162, 99, 95) on this skin), darker fold.
                const double middle = 1.0 - smoothStep(0.45, 0.7, ear), fold = 1.0 - smoothStep(0.15, 0.3, ear);
                tint(pixel, skin, 0.93 - 0.19 * middle - 0.19 * fold, 0.85 - 0.29 * middle - 0.2 * fold,
                     0.85 - 0.29 * middle - 0.19 * fold, 1.0 - smoothStep(0.9, 1.0, ear));
            }
            const double shadow = std::hypot(double(x) - 250, double(y) - 430) / 18;
            if (shadow <= 1.5) tint(pixel, face.at(x, y), 0.76, 0.58, 0.58, 1.0 - smoothStep(0.7, 1.5, shadow));
            if (y >= 560) {
                const double fold = 0.85 + 0.15 * std::cos(double(x) / 23.0 + double(y) / 9.0);
                pixel = Rgba{byteOf(232 * fold), byteOf(128 * fold), byteOf(160 * fold), 255};
            }
            if (y < 40) {
                const bool strand = (x + y / 8) % 6 < 3;
                const double shine = 0.9 + 0.1 * std::sin(double(y) / 5.0 + double(x));
                pixel = strand ? Rgba{byteOf(150 * shine), byteOf(55 * shine), byteOf(35 * shine), 255}
                               : Rgba{50, 40, 35, 255};
            }
        }
    const double factor = 800.0 / double(closeup.width);
    const std::vector<Pupil> scaledList = scaledPupils(pupils, factor);
    return {"ear-shadow-top-hair",
            photo,
            scaledList,
            {{scaledList.back().x, 330, 798, 330}, {200, 430, 300, 430}, {100, 585, 400, 585}, {100, 20, 400, 20}}};
}

// The drawn face: pupils of radius 11 (the halo included) at 210 and 390 on row 190.
FlashPhoto drawnFace(const Pixels& face)
{
    return {"drawn-face", face, {{210, 190, 11.5}, {390, 190, 11.5}}, {{150, 190, 450, 190}}};
}

// The phone's canvas: 320 points wide from y 64, 391 high, the photo fitted in its middle.
struct Canvas {
    double zoom, left, top;
    std::string point(double x, double y) const
    {
        std::ostringstream text;
        text << left + x * zoom << "," << top + y * zoom;
        return text.str();
    }
};

Canvas canvasFor(const Pixels& photo)
{
    const double zoom = std::min(320.0 / double(photo.width), 391.0 / double(photo.height));
    return {zoom, 160.0 - double(photo.width) * zoom / 2, 64.0 + 391.0 / 2 - double(photo.height) * zoom / 2};
}

// redeye.txt with its one stroke replaced by `crossings` (photo pixels), or, when there are none,
// by strokes of the Large brush (15 points across) over every pupil, row by row, and along each of
// the photo's crossings; without its check that the last stroke changed the view.
std::vector<std::string> scriptFor(const FlashPhoto& photo, const std::vector<Crossing>& only = {})
{
    const Canvas canvas = canvasFor(photo.photo);
    const double brush = 15.0 / canvas.zoom;
    std::vector<std::string> strokes;
    const auto drag = [&](double x1, double y1, double x2, double y2) {
        const auto inside = [&](double v, std::size_t side) { return std::clamp(v, 1.0, double(side) - 2); };
        strokes.push_back("drag " + canvas.point(inside(x1, photo.photo.width), inside(y1, photo.photo.height)) + " " +
                          canvas.point(inside(x2, photo.photo.width), inside(y2, photo.photo.height)) + " 1.0");
        strokes.push_back("wait 0.5");
    };
    if (only.empty()) {
        for (const Pupil& pupil : photo.pupils)
            for (double y = pupil.y - pupil.radius; y <= pupil.y + pupil.radius + 0.01; y += brush / 3)
                drag(pupil.x - pupil.radius - brush / 2, y, pupil.x + pupil.radius + brush / 2, y);
        for (const Crossing& c : photo.crossings) drag(c.x1, c.y1, c.x2, c.y2);
    }
    for (const Crossing& c : only) drag(c.x1, c.y1, c.x2, c.y2);
    std::vector<std::string> lines;
    for (const std::string& line : tessel_editor::splitLines(scriptText("redeye"))) {
        if (line.rfind("drag 82,254.2", 0) == 0) {
            lines.insert(lines.end(), strokes.begin(), strokes.end());
            continue;
        }
        // A last stroke over what is left as it was changes nothing to see, rightly.
        if (line == "expect changed") continue;
        lines.push_back(line);
    }
    return lines;
}

double redness(const Rgba& p)
{
    return std::max(0.0, double(p[0]) - (double(p[1]) + double(p[2])) / 2.0);
}

// Each pupil keeps at most 10 % of its redness; no pixel outside the pupils moves by more than 6
// levels in any channel.
void expectOnlyPupilsCleared(const FlashPhoto& photo, const Pixels& output)
{
    ASSERT_TRUE(sameSize(output, photo.photo));
    std::vector<double> before(photo.pupils.size(), 0.0), after(photo.pupils.size(), 0.0);
    int mostOutside = 0;
    std::size_t atX = 0, atY = 0;
    for (std::size_t y = 0; y < output.height; ++y)
        for (std::size_t x = 0; x < output.width; ++x) {
            const Rgba &was = photo.photo.at(x, y), &is = output.at(x, y);
            bool inPupil = false;
            for (std::size_t i = 0; i < photo.pupils.size(); ++i) {
                const Pupil& p = photo.pupils[i];
                if (std::hypot(double(x) - p.x, double(y) - p.y) > p.radius) continue;
                inPupil = true;
                before[i] += redness(was);
                after[i] += redness(is);
            }
            if (inPupil) continue;
            for (int c = 0; c < 3; ++c) {
                const int change = std::abs(int(was[std::size_t(c)]) - int(is[std::size_t(c)]));
                if (change > mostOutside) {
                    mostOutside = change;
                    atX = x;
                    atY = y;
                }
            }
        }
    for (std::size_t i = 0; i < photo.pupils.size(); ++i) {
        SCOPED_TRACE("pupil " + std::to_string(i));
        ASSERT_GT(before[i], 1000.0) << "the photo's pupil is not red";
        EXPECT_LE(after[i], 0.1 * before[i]) << "redness " << before[i] << " -> " << after[i];
    }
    EXPECT_LE(mostOutside, 6) << "a pixel outside the pupils changed, at " << atX << ", " << atY << ": "
                              << int(photo.photo.at(atX, atY)[0]) << " " << int(photo.photo.at(atX, atY)[1]) << " "
                              << int(photo.photo.at(atX, atY)[2]) << " -> " << int(output.at(atX, atY)[0]);
}

// The other flash photos of shared/corpora/flash as its README marks them: pupil centres (a red
// blob is found around each, within `reach`), the faces they belong to, and strokes across lips,
// cheeks, ears, a candle, a necklace, a pink top and red hair.
struct CorpusPhoto {
    const char* file;
    std::vector<std::array<double, 2>> pupils;
    double reach;
    std::vector<std::vector<std::size_t>> faces;
    std::vector<Crossing> crossings;
};

const CorpusPhoto kCorpus[] = {
    {"two-boys.jpg",
     {{519, 253}, {586, 216}, {430, 331}, {355, 330}},
     10,
     {{0, 1}, {2, 3}},
     {{350, 418, 425, 418}, {300, 372, 345, 372}, {250, 330, 270, 360}, {85, 420, 135, 420}, {570, 305, 620, 300}}},
    {"three-friends.jpg",
     {{109, 199}, {160, 197}, {225, 135}, {439, 201}},
     8,
     {{0, 1}},
     {{80, 420, 180, 420}, {235, 245, 320, 252}, {115, 248, 155, 248}, {200, 175, 230, 175}, {440, 262, 490, 262}}},
    {"portrait.jpg",
     {{249, 91}, {376, 96}},
     11,
     {{0, 1}},
     {{60, 200, 160, 200}, {265, 240, 350, 240}, {470, 120, 540, 160}, {190, 60, 225, 120}}},
};

int excess(const Rgba& p) { return int(p[0]) - std::max(int(p[1]), int(p[2])); }

// Each pupil's red blob: the pixels joined to the reddest near its mark (by red above the larger of
// green and blue) that stand a quarter of the way from what lies around the mark to that reddest.
std::vector<std::vector<std::size_t>> pupilBlobs(const Pixels& photo, const CorpusPhoto& marks)
{
    std::vector<std::vector<std::size_t>> blobs;
    const long w = long(photo.width), h = long(photo.height);
    for (const auto& [px, py] : marks.pupils) {
        const double r = marks.reach;
        int peak = 0;
        std::size_t seed = 0;
        std::vector<int> around;
        for (long y = long(py - r - 4); y <= long(py + r + 4); ++y)
            for (long x = long(px - r - 4); x <= long(px + r + 4); ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const double d = std::hypot(double(x) - px, double(y) - py);
                const int v = excess(photo.at(std::size_t(x), std::size_t(y)));
                if (d > r && d <= r + 3) around.push_back(v);
                if (d <= r && v > peak) peak = v, seed = std::size_t(y * w + x);
            }
        std::nth_element(around.begin(), around.begin() + std::ptrdiff_t(around.size() / 2), around.end());
        const int skin = std::max(0, around[around.size() / 2]);
        const double least = skin + (peak - skin) / 4.0;
        std::vector<std::size_t> blob{seed}, stack{seed};
        std::vector<bool> seen(photo.rgba.size(), false);
        seen[seed] = true;
        while (!stack.empty()) {
            const long cx = long(stack.back()) % w, cy = long(stack.back()) / w;
            stack.pop_back();
            for (long y = cy - 1; y <= cy + 1; ++y)
                for (long x = cx - 1; x <= cx + 1; ++x) {
                    const std::size_t n = std::size_t(y * w + x);
                    if (x < 0 || y < 0 || x >= w || y >= h || seen[n]) continue;
                    if (std::hypot(double(x) - px, double(y) - py) > r || excess(photo.rgba[n]) < least) continue;
                    seen[n] = true;
                    blob.push_back(n);
                    stack.push_back(n);
                }
        }
        blobs.push_back(std::move(blob));
    }
    return blobs;
}

// The pupils `cleared` keep at most 20 % of their redness (its mean over the blob); outside every
// pupil grown by 3 pixels, at most 40 pixels change by more than 10 levels.
void expectPupilsClearedAndLittleElse(const Pixels& photo, const CorpusPhoto& marks,
                                      const std::vector<std::size_t>& cleared, const Pixels& output)
{
    ASSERT_TRUE(sameSize(output, photo));
    const auto blobs = pupilBlobs(photo, marks);
    std::vector<bool> grown(photo.rgba.size(), false);
    const long w = long(photo.width), h = long(photo.height);
    for (const auto& blob : blobs)
        for (const std::size_t n : blob)
            for (long dy = -3; dy <= 3; ++dy)
                for (long dx = -3; dx <= 3; ++dx) {
                    const long x = long(n) % w + dx, y = long(n) / w + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h && dx * dx + dy * dy <= 9) grown[std::size_t(y * w + x)] = true;
                }
    for (const std::size_t i : cleared) {
        double was = 0, is = 0;
        for (const std::size_t n : blobs[i]) {
            was += redness(photo.rgba[n]);
            is += redness(output.rgba[n]);
        }
        EXPECT_LE(is, 0.2 * was) << "pupil " << i << " kept " << (was > 0 ? is / was : 1.0) << " of its redness";
    }
    std::size_t changed = 0;
    for (std::size_t n = 0; n < photo.rgba.size(); ++n) {
        if (grown[n]) continue;
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(photo.rgba[n][c]) - int(output.rgba[n][c])));
        changed += most > 10;
    }
    EXPECT_LE(changed, 40u) << "pixels changed outside the pupils";
}

class QZRedeyePhotoScriptsTest : public QZToolScriptsInProcessTest {
protected:
    // The photo played through the tool, then checked in the result (the full-size photo on the
    // server the host chose), in what the person saw (the GPU preview) and in full-size replays on
    // the CPU and on the GPU.
    void playAndCheck(const FlashPhoto& photo)
    {
        SCOPED_TRACE(photo.name);
        ASSERT_TRUE(play("redeye-" + photo.name, scriptFor(photo), photo.photo));
        {
            SCOPED_TRACE("the result");
            expectOnlyPupilsCleared(photo, played_.result);
        }
        {
            SCOPED_TRACE("what the person saw");
            expectOnlyPupilsCleared(photo, played_.seen);
        }
        for (const char* path : {"cpu", "gpu"}) {
            SCOPED_TRACE(std::string("full size on the ") + path);
            const ScopedFullSizeChoice choice(path);
            const auto full = replay(std::nullopt);
            ASSERT_TRUE(full);
            expectOnlyPupilsCleared(photo, *full);
        }
    }

    // Strokes played through the tool and checked as playAndCheck does, by the measure above.
    void playAndMeasure(const std::string& name, const Pixels& photo, const CorpusPhoto& marks,
                        const std::vector<Crossing>& strokes, const std::vector<std::size_t>& cleared)
    {
        SCOPED_TRACE(name);
        const FlashPhoto played{name, photo, {}, {}};
        ASSERT_TRUE(play("redeye-" + name, scriptFor(played, strokes), photo));
        {
            SCOPED_TRACE("the result");
            expectPupilsClearedAndLittleElse(photo, marks, cleared, played_.result);
        }
        {
            SCOPED_TRACE("what the person saw");
            expectPupilsClearedAndLittleElse(photo, marks, cleared, played_.seen);
        }
        for (const char* path : {"cpu", "gpu"}) {
            SCOPED_TRACE(std::string("full size on the ") + path);
            const ScopedFullSizeChoice choice(path);
            const auto full = replay(std::nullopt);
            ASSERT_TRUE(full);
            expectPupilsClearedAndLittleElse(photo, marks, cleared, *full);
        }
    }

    std::optional<Pixels> closeup()
    {
        const fs::path path = corporaDir() / "flash/closeup.jpg";
        return readPNG(path);
    }
};

TEST_F(QZRedeyePhotoScriptsTest, RealCloseUpLosesThePupilsRedAndKeepsTheSkinLidsAndWhites)
{
    const auto photo = closeup();
    if (!photo) GTEST_SKIP() << corporaDir() / "flash/closeup.jpg" << " is missing";
    const std::vector<Pupil> pupils = closeupPupils();
    ASSERT_EQ(pupils.size(), 2u);
    // 1000 wide, within the editing size, so that what the person saw is the whole photo too.
    const double factor = 1000.0 / double(photo->width);
    playAndCheck({"closeup",
                  scaled(*photo, 1000),
                  scaledPupils(pupils, factor),
                  {{600 * factor, 645 * factor, 1380 * factor, 645 * factor},
                   {1500 * factor, 1031 * factor, 1800 * factor, 1031 * factor}}});
}

TEST_F(QZRedeyePhotoScriptsTest, PortraitWithLipsKeepsTheLips)
{
    const auto photo = closeup();
    if (!photo) GTEST_SKIP() << corporaDir() / "flash/closeup.jpg" << " is missing";
    playAndCheck(withLips(*photo, closeupPupils()));
}

TEST_F(QZRedeyePhotoScriptsTest, PortraitKeepsAShadedEarAndCheekAPinkTopAndRedHair)
{
    const auto photo = closeup();
    if (!photo) GTEST_SKIP() << corporaDir() / "flash/closeup.jpg" << " is missing";
    playAndCheck(withEarShadowTopAndHair(*photo, closeupPupils()));
}

TEST_F(QZRedeyePhotoScriptsTest, DrawnFaceLosesThePupilsRedAndKeepsItsCornersAndRims)
{
    for (const char* file : {"redeye.png", "redeye-dark.png"}) {
        const auto face = readPNG(photoPath(file));
        if (!face) GTEST_SKIP() << photoPath(file) << " is missing (run scripts/fetch-photos.sh)";
        playAndCheck(drawnFace(*face));
    }
}

}  // namespace
}  // namespace tool_scripts

}  // namespace tessel

namespace tessel::tool_scripts {
namespace {

// Each flash photo of the corpus: one stroke of the Large brush through both pupils of each face
// and across lips, cheeks, ears, hair and tops, then a stroke over each pupil alone.
TEST_F(QZRedeyePhotoScriptsTest, RealFlashPhotosLoseEveryPupilsRedAndKeepLipsCheeksEarsHairAndTops)
{
    for (const CorpusPhoto& marks : kCorpus) {
        const auto photo = readPNG(corporaDir() / "flash" / marks.file);
        if (!photo) GTEST_SKIP() << corporaDir() / "flash" / marks.file << " is missing";
        const double brush = 15.0 / canvasFor(*photo).zoom;
        std::vector<Crossing> through = marks.crossings;
        std::vector<std::size_t> cleared;
        for (const auto& face : marks.faces) {
            const auto& a = marks.pupils[face[0]];
            const auto& b = marks.pupils[face[1]];
            const double d = std::hypot(b[0] - a[0], b[1] - a[1]), ux = (b[0] - a[0]) / d, uy = (b[1] - a[1]) / d;
            through.push_back({a[0] - ux * 2 * brush, a[1] - uy * 2 * brush, b[0] + ux * 2 * brush, b[1] + uy * 2 * brush});
            cleared.insert(cleared.end(), face.begin(), face.end());
        }
        playAndMeasure(std::string(marks.file) + "-through-both", *photo, marks, through, cleared);
        std::vector<Crossing> alone;
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < marks.pupils.size(); ++i) {
            const auto& p = marks.pupils[i];
            alone.push_back({p[0] - brush / 2, p[1], p[0] + brush / 2, p[1]});
            all.push_back(i);
        }
        playAndMeasure(std::string(marks.file) + "-each-alone", *photo, marks, alone, all);
    }
}

}  // namespace
}  // namespace tessel::tool_scripts

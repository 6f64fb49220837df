// The red-eye brush as a person uses it, on the CPU kernels: the Large brush (15 points across,
// on a photo fitted into the phone's 320 x 391-point canvas, never above one point a pixel) paints
// the mask through both pupils of a face and over each pupil alone, and across lips, cheeks, ears,
// hair, tops and a candle, on the real flash photos of shared/corpora/flash at several sizes and
// crops, and on drawn eyes whose pupils are 2 to 30 % of the photo's side. Each row of the printed
// table gives the most redness a pupil kept and the pixels changed by more than 10 levels outside
// the pupils (each grown by 3 pixels).
#include "QopRedEyeFace.h"
#include "QopTestBitmap.h"

#include "QopLite/QopTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qop_test;

namespace {

struct Point {
    double x, y;
};

struct Stroke {
    std::string what;
    std::vector<Point> path;     // photo pixels
    std::vector<size_t> pupils;  // the pupils it is meant to clear
};

struct Photo {
    std::string name;
    TestBitmap image;
    std::vector<Point> pupils;         // marked centres
    double searchRadius;               // how far from a mark its red may reach
    std::vector<std::vector<size_t>> faces;  // pupils of each face
    std::vector<Stroke> crossings;     // strokes over what must keep its colours
    std::vector<int> drawnPupil;       // a drawn photo's pupil of each pixel, -1 for none
};

double redness(const QopColor_t& c) { return double(c.r) - (double(c.g) + double(c.b)) / 2.0; }

// The Large brush's radius in photo pixels: 15 points across on the fitted photo.
double brushRadius(const TestBitmap& image)
{
    const double zoom = std::min({320.0 / double(image.width()), 391.0 / double(image.height()), 1.0});
    return 7.5 / zoom;
}

// Dabs along the path a quarter of the brush apart, as the brush processor spaces them.
TestBitmap paintMask(const TestBitmap& image, const std::vector<Stroke>& strokes)
{
    TestBitmap mask(image.width(), image.height());
    mask.fill(QopColor_t{0, 0, 0, 0});
    QopToolDrawParams_t params;
    QopToolDrawParamsInit(&params);
    params.toolType = QopToolTypeRedEye;
    params.colorSplashBrushMode = QopToolColorSplashBrushModeFree;
    params.radius = brushRadius(image);
    params.alpha = 1.0;
    TestBitmap working = image;
    for (const Stroke& stroke : strokes)
        for (size_t i = 0; i < stroke.path.size(); ++i) {
            const Point a = stroke.path[i], b = i + 1 < stroke.path.size() ? stroke.path[i + 1] : a;
            const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / (params.radius * 0.5))));
            for (int s = 0; s <= steps; ++s) {
                params.x = a.x + (b.x - a.x) * s / steps;
                params.y = a.y + (b.y - a.y) * s / steps;
                QopToolDraw(working.get(), mask.get(), &params);
            }
        }
    return mask;
}

// Strokes the brush across a pupil: one through its middle, or rows a third of the brush apart
// when it is wider than the brush.
std::vector<Point> overPupil(const Photo& photo, Point p, double pupilRadius)
{
    const double brush = brushRadius(photo.image);
    std::vector<Point> path;
    if (pupilRadius <= brush * 0.8) return {{p.x - brush * 0.5, p.y}, {p.x + brush * 0.5, p.y}};
    bool forth = true;
    for (double y = p.y - pupilRadius; y <= p.y + pupilRadius + 0.01; y += brush * 2 / 3) {
        const double left = p.x - pupilRadius - brush * 0.5, right = p.x + pupilRadius + brush * 0.5;
        path.push_back({forth ? left : right, y});
        path.push_back({forth ? right : left, y});
        forth = !forth;
    }
    return path;
}

// A pupil's red blob: the pixels joined to the reddest near its mark (by red above the larger of
// green and blue) that stand a quarter of the way from the skin or iris around the mark (the median
// of a band 3 pixels wide just beyond how far its red may reach) to that reddest pixel.
int excess(const QopColor_t& c) { return int(c.r) - std::max(int(c.g), int(c.b)); }

std::vector<uint8_t> pupilBlobs(const Photo& photo, std::vector<std::vector<size_t>>* blobs)
{
    const TestBitmap& image = photo.image;
    const size_t w = image.width(), h = image.height();
    std::vector<uint8_t> inPupil(w * h, 0);
    for (size_t i = 0; i < photo.pupils.size(); ++i) {
        const Point p = photo.pupils[i];
        const double r = photo.searchRadius;
        if (!photo.drawnPupil.empty()) {
            std::vector<size_t> blob;
            for (size_t n = 0; n < w * h; ++n)
                if (photo.drawnPupil[n] == int(i)) blob.push_back(n), inPupil[n] = 1;
            blobs->push_back(std::move(blob));
            continue;
        }
        if (p.x < 0 || p.y < 0 || p.x >= double(w) || p.y >= double(h)) {
            blobs->push_back({});
            continue;
        }
        int peak = 0;
        size_t seed = 0;
        std::vector<int> around;
        for (long y = long(p.y - r - 4); y <= long(p.y + r + 4); ++y)
            for (long x = long(p.x - r - 4); x <= long(p.x + r + 4); ++x) {
                if (x < 0 || y < 0 || x >= long(w) || y >= long(h)) continue;
                const double d = std::hypot(x - p.x, y - p.y);
                const int v = excess(image.at(size_t(x), size_t(y)));
                if (d > r && d <= r + 3) around.push_back(v);
                if (d <= r && v > peak) peak = v, seed = size_t(y) * w + size_t(x);
            }
        std::nth_element(around.begin(), around.begin() + std::ptrdiff_t(around.size() / 2), around.end());
        const int skin = around.empty() ? 0 : std::max(0, around[around.size() / 2]);
        const double least = skin + (peak - skin) / 4.0;
        std::vector<size_t> blob{seed}, stack{seed};
        std::vector<uint8_t> seen(w * h, 0);
        seen[seed] = 1;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            const long cx = long(at % w), cy = long(at / w);
            for (long y = cy - 1; y <= cy + 1; ++y)
                for (long x = cx - 1; x <= cx + 1; ++x) {
                    if (x < 0 || y < 0 || x >= long(w) || y >= long(h)) continue;
                    const size_t n = size_t(y) * w + size_t(x);
                    if (seen[n] || std::hypot(x - p.x, y - p.y) > r || excess(image.data()[n]) < least) continue;
                    seen[n] = 1;
                    blob.push_back(n);
                    stack.push_back(n);
                }
        }
        for (size_t n : blob) inPupil[n] = 1;
        blobs->push_back(std::move(blob));
    }
    // Grown by 3 pixels.
    std::vector<uint8_t> grown(w * h, 0);
    for (size_t i = 0; i < w * h; ++i) {
        if (!inPupil[i]) continue;
        const long cx = long(i % w), cy = long(i / w);
        for (long y = std::max(0L, cy - 3); y <= std::min(long(h) - 1, cy + 3); ++y)
            for (long x = std::max(0L, cx - 3); x <= std::min(long(w) - 1, cx + 3); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9) grown[size_t(y) * w + size_t(x)] = 1;
    }
    return grown;
}

struct Outcome {
    double mostKept = 0;   // of the pupils the stroke is meant to clear
    size_t changedOutside = 0;
};

Outcome play(const Photo& photo, const Stroke& stroke)
{
    std::vector<std::vector<size_t>> blobs;
    const std::vector<uint8_t> grown = pupilBlobs(photo, &blobs);
    TestBitmap out = photo.image;
    TestBitmap mask = paintMask(photo.image, {stroke});
    QopToolDrawParams_t params;
    QopToolDrawParamsInit(&params);
    params.toolType = QopToolTypeRedEye;
    QopToolRenderHiRes(out.get(), mask.get(), &params);
    Outcome outcome;
    for (size_t pupil : stroke.pupils) {
        double was = 0, is = 0;
        for (size_t n : blobs[pupil]) {
            was += redness(photo.image.data()[n]);
            is += std::max(0.0, redness(out.data()[n]));
        }
        outcome.mostKept = std::max(outcome.mostKept, was > 0 ? is / was : 1.0);
    }
    for (size_t i = 0; i < out.pixelCount(); ++i) {
        if (grown[i]) continue;
        const QopColor_t a = photo.image.data()[i], b = out.data()[i];
        if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 10) ++outcome.changedOutside;
    }
    return outcome;
}

TestBitmap scaledBy(const TestBitmap& image, double factor)
{
    const size_t w = size_t(double(image.width()) * factor), h = size_t(double(image.height()) * factor);
    TestBitmap out(w, h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const size_t x0 = size_t(double(x) / factor), y0 = size_t(double(y) / factor);
            const size_t x1 = std::max(x0 + 1, std::min(image.width(), size_t(double(x + 1) / factor)));
            const size_t y1 = std::max(y0 + 1, std::min(image.height(), size_t(double(y + 1) / factor)));
            double sum[3] = {0, 0, 0};
            for (size_t sy = y0; sy < y1; ++sy)
                for (size_t sx = x0; sx < x1; ++sx) {
                    const QopColor_t c = image.at(sx, sy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            const double n = double((x1 - x0) * (y1 - y0));
            out.at(x, y) = QopColor_t{uint8_t(sum[0] / n + 0.5), uint8_t(sum[1] / n + 0.5), uint8_t(sum[2] / n + 0.5), 255};
        }
    return out;
}

TestBitmap cropped(const TestBitmap& image, size_t left, size_t top, size_t width, size_t height)
{
    TestBitmap out(width, height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) out.at(x, y) = image.at(left + x, top + y);
    return out;
}

// The photo scaled, or cropped: marks and crossings follow.
Photo transformed(const Photo& photo, const std::string& name, double factor, size_t left = 0, size_t top = 0,
                  size_t width = 0, size_t height = 0)
{
    Photo out;
    out.name = name;
    out.image = factor != 1.0 ? scaledBy(photo.image, factor) : photo.image;
    if (width) out.image = cropped(out.image, left, top, width, height);
    const auto move = [&](Point p) { return Point{(p.x + 0.5) * factor - 0.5 - double(left), (p.y + 0.5) * factor - 0.5 - double(top)}; };
    for (const Point& p : photo.pupils) out.pupils.push_back(move(p));
    out.searchRadius = photo.searchRadius * factor;
    out.faces = photo.faces;
    for (const Stroke& s : photo.crossings) {
        Stroke moved{s.what, {}, {}};
        bool inside = true;
        for (const Point& p : s.path) {
            const Point q = move(p);
            inside = inside && q.x >= 0 && q.y >= 0 && q.x < double(out.image.width()) && q.y < double(out.image.height());
            moved.path.push_back(q);
        }
        if (inside) out.crossings.push_back(moved);
    }
    // Crops keep only the faces whose pupils are inside.
    if (width) {
        std::vector<std::vector<size_t>> faces;
        for (const auto& face : out.faces) {
            bool inside = true;
            for (size_t i : face) {
                const Point p = out.pupils[i];
                inside = inside && p.x >= 0 && p.y >= 0 && p.x < double(width) && p.y < double(height);
            }
            if (inside) faces.push_back(face);
        }
        out.faces = faces;
    }
    return out;
}

// shared/corpora beside the source tree (TESSEL_CORPORA_DIR when set).
std::string corpus()
{
    const char* dir = std::getenv("TESSEL_CORPORA_DIR");
    return (dir && *dir ? std::string(dir) : std::string(TESSEL_SOURCE_DIR) + "/../shared/corpora") + "/flash/";
}

std::vector<Photo> flashPhotos()
{
    std::vector<Photo> photos;
    const auto load = [&](const char* file, Photo photo) {
        if (!readImageFile(corpus() + file, &photo.image)) return false;
        photos.push_back(std::move(photo));
        return true;
    };
    if (!load("two-boys.jpg", {"two-boys", {}, {{519, 253}, {586, 216}, {430, 331}, {355, 330}}, 10, {{0, 1}, {2, 3}},
                               {{"lips", {{350, 418}, {425, 418}}, {}}, {"cheek", {{300, 372}, {345, 372}}, {}},
                                {"ear", {{250, 330}, {270, 360}}, {}}, {"candle", {{85, 420}, {135, 420}}, {}},
                                {"lips", {{570, 305}, {620, 300}}, {}}},
                               {}}))
        return {};
    load("three-friends.jpg", {"three-friends", {}, {{109, 199}, {160, 197}, {225, 135}, {439, 201}}, 8,
                               {{0, 1}, {2}, {3}},
                               {{"pink top", {{80, 420}, {180, 420}}, {}}, {"necklace", {{235, 245}, {320, 252}}, {}},
                                {"lips", {{115, 248}, {155, 248}}, {}}, {"cheek", {{200, 175}, {230, 175}}, {}},
                                {"earring", {{315, 160}, {328, 180}}, {}}, {"lips", {{440, 262}, {490, 262}}, {}}},
                               {}});
    load("portrait.jpg", {"portrait", {}, {{249, 91}, {376, 96}}, 11, {{0, 1}},
                          {{"red hair", {{60, 200}, {160, 200}}, {}}, {"lips", {{265, 240}, {350, 240}}, {}},
                           {"red hair", {{470, 120}, {540, 160}}, {}}, {"hair by the eye", {{190, 60}, {225, 120}}, {}}},
                          {}});
    load("closeup.jpg", {"closeup", {}, {{539, 644}, {1439, 646}}, 62, {{0, 1}}, {}, {}});
    return photos;
}

// The drawn face (pupils of radius 11 at 210 and 390 on row 190), zoomed so that a pupil is
// `share` of the longer side of a photo of 480 x 360 centred on the left eye.
Photo drawnEyes(bool light, double share)
{
    const double scale = share * 480.0 / 23.0;
    Photo photo;
    photo.name = std::string(light ? "drawn light " : "drawn dark ") + std::to_string(int(share * 100 + 0.5)) + "%";
    photo.image = TestBitmap(480, 360);
    const double cx = share < 0.1 ? 300 : 210, cy = 190;  // between the eyes, or the left one
    // Beyond the face its edge carries on.
    const auto onFace = [](double v, int side) { return std::clamp(int(std::floor(v)), 0, side - 1); };
    for (size_t y = 0; y < 360; ++y)
        for (size_t x = 0; x < 480; ++x) {
            int sum[3] = {0, 0, 0};
            for (int s = 0; s < 9; ++s) {
                const double fx = cx + (double(x) + (s % 3 + 0.5) / 3 - 240) / scale;
                const double fy = cy + (double(y) + (s / 3 + 0.5) / 3 - 180) / scale;
                const QopColor_t c = facePixel(onFace(fx, kFaceWidth), onFace(fy, kFaceHeight), light).colour;
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
            photo.image.at(x, y) = QopColor_t{uint8_t((sum[0] + 4) / 9), uint8_t((sum[1] + 4) / 9), uint8_t((sum[2] + 4) / 9), 255};
            const double fx = cx + (double(x) + 0.5 - 240) / scale, fy = cy + (double(y) + 0.5 - 180) / scale;
            const bool pupil = facePixel(onFace(fx, kFaceWidth), onFace(fy, kFaceHeight), light).part == FacePart::Pupil;
            photo.drawnPupil.push_back(pupil ? -2 - (fx < 300 ? 0 : 1) : -1);
        }
    std::vector<size_t> face;
    for (int eye = 0; eye < 2; ++eye) {
        const Point p{(kFaceEyeColumns[eye] + 0.5 - cx) * scale + 240 - 0.5, (kFaceEyeRow + 0.5 - cy) * scale + 180 - 0.5};
        if (p.x - 11 * scale < 0 || p.x + 11 * scale > 480 || p.y - 11 * scale < 0 || p.y + 11 * scale > 360) continue;
        face.push_back(photo.pupils.size());
        photo.pupils.push_back(p);
    }
    // Eyes that are not wholly in the photo are not marked.
    for (int& eye : photo.drawnPupil) {
        if (eye > -2) continue;
        const int which = -2 - eye;
        eye = -1;
        for (size_t k = 0; k < face.size(); ++k)
            if (std::abs(photo.pupils[face[k]].x - ((kFaceEyeColumns[which] + 0.5 - cx) * scale + 240 - 0.5)) < 1) eye = int(face[k]);
    }
    photo.searchRadius = 12 * scale;
    photo.faces = {face};
    return photo;
}

// Every stroke a person makes on the photo: through both pupils of each face, over each pupil
// alone, and across the crossings.
std::vector<Stroke> strokesOn(const Photo& photo, double pupilRadius)
{
    std::vector<Stroke> strokes;
    const double brush = brushRadius(photo.image);
    for (const auto& face : photo.faces) {
        if (face.size() < 2) continue;
        const Point a = photo.pupils[face[0]], b = photo.pupils[face[1]];
        const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy), reach = 2 * brush;
        if (pupilRadius <= brush * 0.8) {
            strokes.push_back({"both " + std::to_string(face[0]) + "+" + std::to_string(face[1]), {{a.x - dx / d * reach, a.y - dy / d * reach}, {b.x + dx / d * reach, b.y + dy / d * reach}}, face});
        } else {
            Stroke both{"both " + std::to_string(face[0]) + "+" + std::to_string(face[1]), {}, face};
            for (size_t i : face) {
                const std::vector<Point> rows = overPupil(photo, photo.pupils[i], pupilRadius);
                both.path.insert(both.path.end(), rows.begin(), rows.end());
            }
            strokes.push_back(both);
        }
    }
    for (size_t i = 0; i < photo.pupils.size(); ++i)
        if (photo.pupils[i].x >= 0 && photo.pupils[i].y >= 0 && photo.pupils[i].x < double(photo.image.width()) &&
            photo.pupils[i].y < double(photo.image.height()))
            strokes.push_back({"pupil " + std::to_string(i), overPupil(photo, photo.pupils[i], pupilRadius), {i}});
    for (const Stroke& s : photo.crossings) strokes.push_back(s);
    return strokes;
}

struct Row {
    std::string photo, stroke;
    size_t width, height;
    Outcome outcome;
    bool clears;
};

std::vector<Row> measure(const Photo& photo, double pupilRadius)
{
    std::vector<Row> rows;
    for (const Stroke& stroke : strokesOn(photo, pupilRadius))
        rows.push_back({photo.name, stroke.what, photo.image.width(), photo.image.height(), play(photo, stroke), !stroke.pupils.empty()});
    return rows;
}

void print(const std::vector<Row>& rows)
{
    std::printf("%-26s %-16s %11s %9s %9s\n", "photo", "stroke", "size", "red kept", "changed");
    for (const Row& r : rows)
        std::printf("%-26s %-16s %5zux%-5zu %8.0f%% %9zu\n", r.photo.c_str(), r.stroke.c_str(), r.width, r.height,
                    r.clears ? 100 * r.outcome.mostKept : 0.0, r.outcome.changedOutside);
}

// The table printed, then held to the limits: a pupil a stroke should clear keeps at most a fifth
// of its redness, and at most 40 pixels outside the pupils change by more than 10 levels.
void printAndCheck(const std::vector<Row>& rows)
{
    print(rows);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.photo + ", " + r.stroke);
        if (r.clears) {
            EXPECT_LE(r.outcome.mostKept, 0.2);
        }
        EXPECT_LE(r.outcome.changedOutside, 40u);
    }
}

}  // namespace

// The real flash photos as they are, scaled down, and cropped to a face's eyes.
TEST(RedEyePhotos, ClearsEveryMarkedPupilAndKeepsEverythingElse)
{
    const std::vector<Photo> photos = flashPhotos();
    if (photos.empty()) GTEST_SKIP() << corpus() << " is missing";
    std::vector<Row> rows;
    const auto add = [&](const Photo& photo, double pupilRadius) {
        const std::vector<Row> more = measure(photo, pupilRadius);
        rows.insert(rows.end(), more.begin(), more.end());
    };
    for (const Photo& photo : photos) {
        if (photo.name == "closeup") {
            add(transformed(photo, "closeup 1000", 1000.0 / 1919), 30);
            add(transformed(photo, "closeup 480", 480.0 / 1919), 15);
            add(transformed(photo, "closeup eye crop", 300.0 / 1919, 40, 50, 120, 100), 9);
            continue;
        }
        // Smaller down to pupils of 5 pixels (three-friends' are 7 to 11 across).
        const double pupil = photo.searchRadius * 0.6, smaller = photo.name == "three-friends" ? 0.75 : 0.6;
        add(photo, pupil);
        add(transformed(photo, photo.name + " x" + std::to_string(smaller).substr(0, 4), smaller), pupil * smaller);
        add(transformed(photo, photo.name + " x2", 2.0), pupil * 2);
    }
    // Crops to the eyes (a pupil 9-30 % of the side).
    for (const Photo& photo : photos) {
        if (photo.name == "two-boys") add(transformed(photo, "two-boys eyes crop", 1.0, 330, 300, 120, 60), 6);
        if (photo.name == "portrait") add(transformed(photo, "portrait eye crop", 2.0, 440, 130, 120, 100), 13);
        if (photo.name == "three-friends") add(transformed(photo, "three-friends eye crop", 3.0, 1260, 560, 120, 90), 12);
    }
    printAndCheck(rows);
}

// Drawn eyes whose pupils are 2 to 30 % of the photo's longer side.
TEST(RedEyePhotos, ClearsDrawnPupilsOfEverySize)
{
    std::vector<Row> rows;
    for (const bool light : {true, false})
        for (const double share : {0.02, 0.05, 0.10, 0.20, 0.30}) {
            const Photo photo = drawnEyes(light, share);
            const std::vector<Row> more = measure(photo, share * 480 / 2);
            rows.insert(rows.end(), more.begin(), more.end());
        }
    printAndCheck(rows);
}

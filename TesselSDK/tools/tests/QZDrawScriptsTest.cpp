// The draw tool's script (examples/scripts/draw.txt) on the coffee photo: one red line across the
// canvas's middle reaches the photo the host gets, through the built program and in-process. In
// process the session's one module, its processor and the tool's analytics are checked, the result
// equals a full-size replay of the closed session, and what the person saw at Done (the overlay's
// trail blended over the preview) equals a replay at the editing size (the draw processor on the
// GPU) within the bounds agreed between the two ways of drawing a line. Lines dragged off each of
// the photo's four edges, on the phone and the tablet, end at the edge they crossed, on the screen
// and in the photo the host gets from either full-size server.
#include "QZToolScriptsSupport.h"

#include "TesselSDK/tools/brush/QZDrawViewController.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/Processors/QZBrushDabPath.h"
#include "TesselSDKImaging/Processors/QZDrawProcessor.h"

#include "UIKit/UIColor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace tessel {

namespace tool_scripts {
namespace {

// The largest colour-channel difference of one pixel.
int pixelDifference(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b)
{
    int most = 0;
    for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
    return most;
}

bool isRed(const std::array<std::uint8_t, 4>& p)
{
    return p[0] > 150 && p[1] < 80 && p[2] < 80;
}

// Between 0.1 % and 25 % of the pixels changed (some channel by more than 2 levels), and more than
// half of those are red.
void expectRedLine(const Pixels& input, const Pixels& output)
{
    ASSERT_TRUE(sameSize(output, input));
    std::size_t changed = 0, red = 0;
    for (std::size_t i = 0; i < input.rgba.size(); ++i) {
        if (pixelDifference(input.rgba[i], output.rgba[i]) <= 2) continue;
        ++changed;
        red += isRed(output.rgba[i]);
    }
    const double share = double(changed) / double(input.rgba.size());
    EXPECT_GE(share, 0.001) << "the line did not reach the photo";
    EXPECT_LE(share, 0.25) << "more than a line changed";
    EXPECT_GT(red * 2, changed) << "the changed pixels are not mostly red";
}

const ToolScript kRows[] = {
    {"draw", "coffee.png", expectRedLine},
};

INSTANTIATE_TEST_SUITE_P(Draw, QZToolScriptsProgramTest, ::testing::ValuesIn(kRows), scriptTestName);

// ---- In-process ----

// The phone's canvas shows the 600-point-wide photo across its 320 points.
constexpr float kPhoneZoom = 320.0f / 600.0f;

// Per pixel of a width x height image, the distance from its centre to the nearest point of the
// stroke's drawn path (relative points, the last one repeated so the path runs on to it); farther
// than `reach` counts as infinitely far.
std::vector<float> distancesToStroke(std::vector<CGPoint> points, std::size_t width, std::size_t height, float reach)
{
    std::vector<float> distances(width * height, std::numeric_limits<float>::infinity());
    if (points.empty()) return distances;
    points.push_back(points.back());
    const CGSize size = CGSizeMake(CGFloat(width), CGFloat(height));
    for (const CGPoint& dab : QZBrushStrokeDabPoints(points, 0, true, 0.5f, size)) {
        const float cx = float(dab.x) * float(width), cy = float(dab.y) * float(height);
        const int x0 = std::max(0, int(std::floor(cx - reach))), x1 = std::min(int(width) - 1, int(cx + reach));
        const int y0 = std::max(0, int(std::floor(cy - reach))), y1 = std::min(int(height) - 1, int(cy + reach));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float& d = distances[std::size_t(y) * width + std::size_t(x)];
                d = std::min(d, std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy));
            }
    }
    return distances;
}

class QZDrawScriptsTest : public QZToolScriptsInProcessTest {
protected:
    void SetUp() override
    {
        QZToolScriptsInProcessTest::SetUp();
        if (IsSkipped()) return;
        const auto coffee = readPNG(photoPath("coffee.png"));
        if (!coffee) GTEST_SKIP() << photoPath("coffee.png") << " is missing (run scripts/fetch-photos.sh)";
        coffee_ = *coffee;
    }

    Pixels coffee_;
};

TEST_F(QZDrawScriptsTest, TheRedLineReachesThePhotoAsThePersonSawIt)
{
    ASSERT_TRUE(play(kRows[0], coffee_));
    expectRedLine(coffee_, played_.result);

    // One block module making a new draw processor at every ask, with the one stroke.
    const auto& modules = played_.host->editor()->session()->modules();
    ASSERT_EQ(modules.size(), 1u);
    ASSERT_NE(std::dynamic_pointer_cast<QZBlockModule>(modules[0]), nullptr);
    QZProcessorList first, second;
    modules[0]->createProcessors(first);
    modules[0]->createProcessors(second);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    auto draw = std::dynamic_pointer_cast<QZDrawProcessor>(first[0]);
    ASSERT_NE(draw, nullptr) << "the module's processor is of another class";
    ASSERT_EQ(draw->strokes().size(), 1u);
    const auto& stroke = draw->strokes()[0];
    EXPECT_TRUE(stroke->isComplete());
    EXPECT_GE(stroke->pointCount(), 10u);
    EXPECT_EQ(stroke->blendMode(), kCGBlendModeNormal);
    EXPECT_NEAR(stroke->brushSize(), 10 / kPhoneZoom, 0.01);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(stroke->color() && stroke->color()->getRed(&r, &g, &b, &a));
    EXPECT_EQ(std::lround(r * 255), 229);
    EXPECT_EQ(std::lround(g * 255), 38);
    EXPECT_EQ(std::lround(b * 255), 31);
    EXPECT_EQ(std::lround(a * 255), 255);

    std::vector<std::string> toolEvents;
    for (const auto& [name, attributes] : analytics_->events)
        if (name.rfind("draw: ", 0) == 0) toolEvents.push_back(name);
    EXPECT_EQ(toolEvents, (std::vector<std::string>{"draw: opened", "draw: applied"}));
    EXPECT_EQ(std::count(analytics_->calls.begin(), analytics_->calls.end(), "tagScreen: Draw"), 1);

    const auto full = replay(std::nullopt);
    ASSERT_TRUE(full) << "no full-size replay";
    ASSERT_TRUE(sameSize(played_.result, *full));
    EXPECT_LE(qz_test::maxDifference(played_.result, *full), 1);

    // The trail drawn by Core Graphics against the draw processor on the GPU: equal away from the
    // line's edge, close inside it, and close over the whole image.
    const CGSize editing = played_.host->editor()->session()->editingSize();
    const auto atEditingSize = replay(editing);
    ASSERT_TRUE(atEditingSize) << "no replay at the editing size";
    const Pixels& seen = played_.seen;
    ASSERT_TRUE(sameSize(seen, *atEditingSize));
    const float half = stroke->brushSize() / 2;
    const std::vector<float> distance = distancesToStroke(stroke->points(), seen.width, seen.height, half + 3);
    int outside = 0, inside = 0;
    std::size_t insidePixels = 0;
    for (std::size_t i = 0; i < seen.rgba.size(); ++i) {
        const int d = pixelDifference(seen.rgba[i], atEditingSize->rgba[i]);
        if (distance[i] > half + 2) outside = std::max(outside, d);
        if (distance[i] < half - 2) {
            inside = std::max(inside, d);
            ++insidePixels;
        }
    }
    EXPECT_GT(insidePixels, 0u);
    EXPECT_LE(outside, 1) << "the line is not where the replay puts it";
    EXPECT_LE(inside, 2) << "the line's colour differs from the replay's";
    EXPECT_LE(meanAbsoluteDifference(seen, *atEditingSize), 1.0);
}

// Back while Apply's blend and present wait on a held GL queue: the screen goes (its bitmap with
// it), it is cancelled once, and when the queue runs again nothing of the line reaches the session,
// the canvas or the photo at Done.
TEST_F(QZDrawScriptsTest, BackWhileTheBlendIsQueuedCancelsAndKeepsNothing)
{
    std::vector<std::string> lines = tessel_editor::splitLines(scriptText("draw"));
    const auto apply = std::find(lines.begin(), lines.end(), "tap Apply");
    ASSERT_NE(apply, lines.end());
    const auto runner = openForScript("back", coffee_);
    ASSERT_NE(runner, nullptr);
    ASSERT_EQ(runner->run(std::vector<std::string>(lines.begin(), apply)).status,
              tessel_editor::ScriptResult::Status::Ended);
    std::weak_ptr<QZDrawViewController> screen =
        std::dynamic_pointer_cast<QZDrawViewController>(played_.host->editor()->toolViewController());
    ASSERT_FALSE(screen.expired()) << "no draw screen open";
    ASSERT_FALSE(screen.lock()->strokes().empty());
    const auto gl = played_.host->editor()->glInstance();
    ASSERT_NE(gl, nullptr);
    gl->pauseRendering();
    const auto back = runner->run({"tap Apply", "wait 0.2", "tap Editor", "wait 1"});
    tessel_editor::EditorHost::settle();
    const bool released = screen.expired();
    gl->resumeRendering();
    ASSERT_EQ(back.status, tessel_editor::ScriptResult::Status::Ended) << back.line << ": " << back.message;
    EXPECT_TRUE(released) << "the screen outlived its dismissal while the queue was held";
    tessel_editor::EditorHost::settle();
    EXPECT_EQ(played_.host->editor()->toolViewController(), nullptr);
    EXPECT_TRUE(played_.host->editor()->session()->modules().empty());
    EXPECT_EQ(std::count_if(analytics_->events.begin(), analytics_->events.end(),
                            [](const auto& event) { return event.first == "draw: cancelled"; }),
              1);
    EXPECT_EQ(event("draw: applied"), nullptr);

    const Pixels resized = qz_test::pixelsOf(played_.host->editor()->resizedImage());
    std::shared_ptr<UIImage> shown;
    gl->getOutputImageFromLastRender([&](std::shared_ptr<UIImage> image) { shown = std::move(image); });
    ASSERT_TRUE(qz_test::pumpUntil([&] { return shown != nullptr; }));
    EXPECT_LE(qz_test::maxDifference(qz_test::pixelsOf(shown), resized), 1) << "the canvas shows the line";

    ASSERT_EQ(runner->run({"tap Done"}).status, tessel_editor::ScriptResult::Status::Finished);
    played_.host->waitForResult();
    ASSERT_TRUE(played_.host->result() && recorder_->seen);
    EXPECT_LE(qz_test::maxDifference(qz_test::pixelsOf(played_.host->result()), coffee_), 1);
    EXPECT_LE(qz_test::maxDifference(qz_test::pixelsOf(recorder_->seen), coffee_), 1) << "the blend was committed";
}

// ---- Lines off the photo's edges ----

// A drag from inside the photo across one edge and on beyond it: where it starts and where it
// crosses the edge, relative to the photo.
struct EdgeDrag {
    const char* edge;
    CGPoint start, crossing;
};

// One per edge, at different angles to it.
const EdgeDrag kEdgeDrags[] = {
    {"top", {0.40, 0.40}, {0.62, 0}},
    {"right", {0.60, 0.55}, {1, 0.30}},
    {"bottom", {0.55, 0.60}, {0.30, 1}},
    {"left", {0.45, 0.40}, {0, 0.72}},
};

struct EdgeCase {
    tessel_editor::Device device;
    const char* fullSize;  // the full-size server: "cpu" or "gpu"
};

std::string edgeCaseName(const ::testing::TestParamInfo<EdgeCase>& info)
{
    return std::string(info.param.device == tessel_editor::Device::Tablet ? "tablet_" : "phone_") +
           info.param.fullSize;
}

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A portrait picture with room around it on both devices' canvases, larger than the phone's
// editing size, in greys and blues far from the pen's red.
Pixels edgeFixture()
{
    return qz_test::makePixels(1000, 1600, [](std::size_t x, std::size_t y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(60 + x * 80 / 1000), 110, std::uint8_t(170 - y * 60 / 1600), 255};
    });
}

class QZDrawEdgesTest : public QZDrawScriptsTest, public ::testing::WithParamInterface<EdgeCase> {};

// Each line ends at the edge it crossed, in the picture the person saw after Apply and in the
// photo the host gets: beyond the brush's reach of what the finger drew, every pixel keeps its
// colour (pulling the points outside in to the edge drew a bar of the pen's colour along it), and
// the line's core is the pen's colour up to the edge.
TEST_P(QZDrawEdgesTest, ALineOffEachEdgeEndsWhereItCrossedIt)
{
    const EdgeCase edgeCase = GetParam();
    tessel_editor::configureDevice(edgeCase.device);
    const ScopedFullSizeChoice fullSize(edgeCase.fullSize);
    const Pixels photo = edgeFixture();
    const bool tablet = edgeCase.device == tessel_editor::Device::Tablet;
    const std::string script = tablet ? "tablet/draw" : "draw";

    // The script up to its stroke opens Draw with Red picked.
    std::vector<std::string> lines = tessel_editor::splitLines(scriptText(script));
    const auto stroke = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("drag ", 0) == 0 && line.find(",510") == std::string::npos &&
               line.find(",960") == std::string::npos;
    });
    ASSERT_NE(stroke, lines.end()) << "no stroke in " << script;
    const auto runner = openForScript("edges", photo);
    ASSERT_NE(runner, nullptr);
    const auto opened = runner->run(std::vector<std::string>(lines.begin(), stroke));
    ASSERT_EQ(opened.status, tessel_editor::ScriptResult::Status::Ended) << opened.line << ": " << opened.message;
    auto screen = std::dynamic_pointer_cast<QZDrawViewController>(played_.host->editor()->toolViewController());
    ASSERT_NE(screen, nullptr) << "no draw screen open";
    const auto overlay = screen->drawOverlayView();
    ASSERT_NE(overlay, nullptr);
    const CGRect photoRect = overlay->convertRectToView(overlay->bounds(), nullptr);
    const CGSize preview = overlay->bounds().size;
    const float brushSize = float(screen->scaledSize(screen->sizeConveyorController()->selectedSize()));

    // Each drag runs on 24 window points past the edge.
    std::vector<std::string> drags;
    struct Line {
        CGPoint start, crossing, end;  // relative to the photo
    };
    std::vector<Line> drawn;
    for (const EdgeDrag& drag : kEdgeDrags) {
        const auto window = [&](CGPoint p) {
            return CGPointMake(photoRect.origin.x + p.x * photoRect.size.width, photoRect.origin.y + p.y * photoRect.size.height);
        };
        const CGPoint a = window(drag.start), c = window(drag.crossing);
        const CGFloat length = std::hypot(c.x - a.x, c.y - a.y);
        const CGPoint b = CGPointMake(c.x + (c.x - a.x) / length * 24, c.y + (c.y - a.y) / length * 24);
        std::ostringstream line;
        line << "drag " << a.x << "," << a.y << " " << b.x << "," << b.y << " 1.0";
        drags.push_back(line.str());
        drags.push_back("wait 0.5");
        drawn.push_back({drag.start, drag.crossing,
                         CGPointMake((b.x - photoRect.origin.x) / photoRect.size.width,
                                     (b.y - photoRect.origin.y) / photoRect.size.height)});
    }
    for (const char* line : {"expect changed", "tap Apply", "wait 0.5", "screenshot applied", "tap Done"})
        drags.push_back(line);
    const auto played = runner->run(drags);
    played_.host->waitForResult();
    ASSERT_EQ(played.status, tessel_editor::ScriptResult::Status::Finished) << played.line << ": " << played.message;
    ASSERT_TRUE(played_.host->result() && recorder_->seen);
    played_.result = qz_test::pixelsOf(played_.host->result());
    played_.seen = qz_test::pixelsOf(recorder_->seen);
    ASSERT_TRUE(sameSize(played_.result, photo));
    ASSERT_EQ(played_.seen.width, std::size_t(std::lround(preview.width)));

    const Pixels resized = qz_test::pixelsOf(played_.host->editor()->resizedImage());
    // The distances of a pixel's centre from the whole of what the finger drew and from its parts
    // inside the photo, in pixels of a picture of that size.
    const auto distances = [&](std::size_t x, std::size_t y, const Pixels& image) {
        const float w = float(image.width), h = float(image.height);
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        float reach = std::numeric_limits<float>::infinity(), inside = reach;
        for (const Line& line : drawn) {
            const float ax = float(line.start.x) * w, ay = float(line.start.y) * h;
            reach = std::min(reach, distanceToSegment(px, py, ax, ay, float(line.end.x) * w, float(line.end.y) * h));
            inside = std::min(inside,
                              distanceToSegment(px, py, ax, ay, float(line.crossing.x) * w, float(line.crossing.y) * h));
        }
        return std::make_pair(reach, inside);
    };
    const auto halfWidth = [&](const Pixels& image) { return brushSize / 2 * float(image.width) / float(preview.width); };
    struct Picture {
        const char* name;
        const Pixels& image;
        const Pixels& base;
    };
    for (const Picture& picture : {Picture{"after Apply", played_.seen, resized},
                                   Picture{"the photo the host got", played_.result, photo}}) {
        SCOPED_TRACE(picture.name);
        const Pixels& image = picture.image;
        const float half = halfWidth(image);
        std::size_t stray = 0, missing = 0, core = 0;
        std::string firstStray;
        for (std::size_t y = 0; y < image.height; ++y)
            for (std::size_t x = 0; x < image.width; ++x) {
                const auto [reach, inside] = distances(x, y, image);
                const auto& p = image.at(x, y);
                if (reach > half + 2 && pixelDifference(p, picture.base.at(x, y)) > 2) {
                    if (!stray++) firstStray = std::to_string(x) + ", " + std::to_string(y);
                }
                if (inside < half - 2) {
                    ++core;
                    missing += std::abs(int(p[0]) - 229) > 6 || std::abs(int(p[1]) - 38) > 6 || std::abs(int(p[2]) - 31) > 6;
                }
            }
        EXPECT_GT(core, 0u);
        EXPECT_EQ(stray, 0u) << "changed beyond the line, first at " << firstStray;
        EXPECT_EQ(missing, 0u) << "of " << core << " pixels of the line's core";
    }

    // The session replayed at the size the person saw, against what they saw after Apply: equal away
    // from the line's border, close in its core. Where the brush passing just outside reached back
    // over the edge, the screen has a sliver of the line that a line ending at the edge lacks.
    const auto editing = replay(CGSizeMake(CGFloat(resized.width), CGFloat(resized.height)));
    ASSERT_TRUE(editing) << "no replay at the size shown";
    ASSERT_TRUE(sameSize(played_.seen, *editing));
    const float half = halfWidth(*editing);
    int outside = 0, inside = 0;
    for (std::size_t y = 0; y < editing->height; ++y)
        for (std::size_t x = 0; x < editing->width; ++x) {
            const auto [reachOf, insideOf] = distances(x, y, *editing);
            const int d = pixelDifference(played_.seen.at(x, y), editing->at(x, y));
            if (reachOf > half + 2) outside = std::max(outside, d);
            if (insideOf < half - 2) inside = std::max(inside, d);
        }
    EXPECT_LE(outside, 1) << "the line is not where the replay puts it";
    EXPECT_LE(inside, 2) << "the line's colour differs from the replay's";
}

INSTANTIATE_TEST_SUITE_P(Draw, QZDrawEdgesTest,
                         ::testing::Values(EdgeCase{tessel_editor::Device::Phone, "cpu"},
                                           EdgeCase{tessel_editor::Device::Phone, "gpu"},
                                           EdgeCase{tessel_editor::Device::Tablet, "cpu"},
                                           EdgeCase{tessel_editor::Device::Tablet, "gpu"}),
                         edgeCaseName);

}  // namespace
}  // namespace tool_scripts

}  // namespace tessel

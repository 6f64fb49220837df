// tessel_editor's host in-process under a desktop person's mouse and keyboard, as the SDL window
// hands them over: clicks counted as a double-click, keys and the wheel, on the phone's screens.
#include "TesselEditorHost.h"

#include "TesselSDK/shell/tests/QZPhotoEditorReplaySupport.h"
#include "TesselSDKImaging/QZOpenGLManager.h"

#include "Dispatch/DispatchClock.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/testing/UITestDriver.h"
#include "UIKit/testing/UITestReach.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace tessel_editor;

namespace {

class TesselEditorDesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformSettings::setMainBundlePath(fs::path(TESSEL_SDK_RESOURCES_BUNDLE_DIR).parent_path().string());
        if (QZOpenGLManager::sharedOpenGLManager()->setupFailed()) GTEST_SKIP() << "no EGL display";
        configureDevice(Device::Phone);
        photo_ = qz_test::imageOf(qz_test::makePixels(600, 400, [](std::size_t x, std::size_t y) {
            return std::array<std::uint8_t, 4>{std::uint8_t(60 + x % 97), std::uint8_t(70 + y % 83),
                                               std::uint8_t(90 + (x + y) % 71), 255};
        }));
    }
    void TearDown() override
    {
        close();
        PlatformSettings::reset();
    }

    // A fresh editor on the photo, its entrance over.
    void open()
    {
        close();
        std::string error;
        host_ = EditorHost::open(photo_, &error, EditorHost::Clock::Script);
        ASSERT_NE(host_, nullptr) << error;
        driver_.emplace();
        wait(1);
    }
    void close()
    {
        driver_.reset();
        if (host_) host_->close();
        host_.reset();
        DispatchClock::useVirtualTime(false);
    }

    // As a script's wait: a frame at a time, the editor's queued work run at each.
    void wait(double seconds)
    {
        constexpr double frame = 1.0 / DispatchClock::framesPerSecond;
        for (double waited = 0; waited + 1e-9 < seconds; waited += frame) {
            driver_->advance(std::min(frame, seconds - waited));
            ASSERT_TRUE(EditorHost::settle());
        }
    }

    std::optional<CGPoint> pointOf(const std::string& label) const
    {
        const std::shared_ptr<UIView> view = UITestDriver::visibleViewWithLabel(label);
        if (!view) return std::nullopt;
        return UITestReachablePoint(*view);
    }

    qz_test::Pixels shot() const { return qz_test::pixelsOf(host_->window()->snapshot()); }

    std::shared_ptr<UIImage> photo_;
    std::shared_ptr<EditorHost> host_;
    std::optional<UITestDriver> driver_;
};

// ---- Double-clicks ----

// The second click of a double-click lands where the tool's controls slide in: the tool shows the
// same as after a single click, whatever the gap between the clicks.
TEST_F(TesselEditorDesktopInputTest, ADoubleClickOnAToolCellOpensTheToolAndChangesNothing)
{
    const double settled = 2;
    for (const char* cell : {"Enhance", "Frames"}) {
        SCOPED_TRACE(cell);
        open();
        const std::optional<CGPoint> at = pointOf(cell);
        ASSERT_TRUE(at);
        driver_->click(*at, 1, 0);
        wait(settled);
        const qz_test::Pixels once = shot();
        for (const double gap : {0.12, 0.2, 0.3}) {
            SCOPED_TRACE(gap);
            open();
            driver_->click(*at, 2, gap);
            wait(settled - gap);
            EXPECT_LE(qz_test::maxDifference(shot(), once), 1) << "the second click made an edit";
        }
    }
}

}  // namespace

// Every image the widgets name is in the built bundle, at both screen scales.

#include "TesselSDKFoundation/tests/QZWidgetTestSupport.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// Loads each named image at scale 1 and then at scale 2, checking that it is present, that it
// carries the current screen scale and that it has a non-zero width. A second pass checks the
// least sizes that the widgets' frames and cap insets rely on.
TEST(QZWidgetImagesTest, EveryNamedImageLoadsAtScaleOneAndTwo)
{
    const char* const names[] = {
        "feedback",
        "feedback-active",
        "feedBackDivider",
        "sliderCenter",
        "sliderStretchableImage",
        "sliderLeftCap",
        "sliderRightCap",
        "sliderLeftCore",
        "sliderLeftCore-active",
        "sliderRightCore",
        "sliderRightCore-active",
        "sliderKnob",
        "leftSegmentedButton",
        "leftSegmentedButton-active",
        "centerSegmentedButton",
        "centerSegmentedButton-active",
        "rightSegmentedButton",
        "rightSegmentedButton-active",
        "singleSegmentedButton",
        "singleSegmentedButton-active",
        "conveyorBackground",
        "conveyorBackground-adjacent",
        "conveyorBackground-active",
        "conveyorBackgroundHalf",
        "conveyorBackgroundHalf-adjacent",
        "conveyorBackgroundHalf-active",
        "singleConveyorCenterOverlay",
        "splitConveyorCenterOverlay",
        "singleConveyorStretchableOverlay",
        "splitConveyorStretchableOverlay",
        "pagination",
        "pagination_active",
        "smallKnob",
        "resizeKnob",
    };
    // The main bundle path is set to the directory that holds the resource bundle, so that lookups
    // by name find the bundle inside it.
    PlatformSettings::setMainBundlePath(std::filesystem::path(TESSEL_SDK_RESOURCES_BUNDLE_DIR).parent_path().string());
    for (float scale : {1.f, 2.f}) {
        PlatformSettings::setScreenScale(scale);
        // The cache is unloaded at each scale, so images loaded at the previous scale are not
        // returned and scale() reports the current one.
        QZSDKResources::unloadResources();
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(scale));
            auto image = QZSDKResources::imageNamed(std::string(name) + ".png");
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->scale(), scale);
            EXPECT_GT(image->size().width, 0);
        }
    }
    // What the frames and cap insets need.
    PlatformSettings::setScreenScale(2);
    QZSDKResources::unloadResources();
    // The least width and height, in points at scale 2, that each listed image must reach.
    struct Least {
        const char* name;
        CGFloat width, height;
    };
    const Least sizes[] = {
        {"sliderLeftCore", 47, 56},      {"sliderRightCore-active", 47, 56},
        {"sliderLeftCap", 10, 56},       {"sliderCenter", 30, 56},
        {"conveyorBackground", 15, 54},  {"conveyorBackgroundHalf-active", 15, 27},
        {"leftSegmentedButton", 45, 44}, {"singleSegmentedButton-active", 45, 44},
        {"pagination", 12, 12},
    };
    for (const Least& least : sizes) {
        SCOPED_TRACE(least.name);
        CGSize size = QZSDKResources::imageNamed(std::string(least.name) + ".png")->size();
        EXPECT_GE(size.width, least.width);
        EXPECT_GE(size.height, least.height);
    }
    // The slider knob must not be wider than 36 points.
    EXPECT_LE(QZSDKResources::imageNamed("sliderKnob.png")->size().width, 36);
    // Clears the cache and settings so later tests start from the defaults.
    QZSDKResources::unloadResources();
    PlatformSettings::reset();
}

}  // namespace

}  // namespace tessel

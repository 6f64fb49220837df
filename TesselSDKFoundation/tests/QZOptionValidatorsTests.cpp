/*
 * Checks each option validator factory against accepted and refused values in a single table, then
 * checks that the orientation validator reads the interface idiom each time it runs. Every test
 * starts on the pad idiom, and TearDown resets the platform settings, so an idiom change does not
 * leak into later tests. Colours are wrapped as object Values, and a one-pixel pattern image
 * supplies a colour that the RGB validators refuse.
 */
#include <gtest/gtest.h>

#include "CoreGraphics/CGImage.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIDevice.h"
#include "TesselSDKFoundation/QZOptionValidators.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// Wraps a colour pointer as an object Value, moving the pointer in.
Value color(std::shared_ptr<UIColor> c) { return Value(std::move(c)); }

// Builds a pattern colour from a 1 by 1 image, a colour the RGB validators are expected to refuse.
Value patternColor()
{
    const uint8_t pixel[] = {255, 0, 0, 255};
    CGImageRef image = CGImageCreateWithRGBABytes(1, 1, 4, pixel);
    auto pattern = UIColor::colorWithPatternImage(UIImage::imageWithCGImage(image));
    // The CGImage made by the create call is released once the UIImage has been built from it,
    // balancing the create.
    CGImageRelease(image);
    return color(pattern);
}

// Width and height take any Value, so tests can pass numbers, strings or negative numbers.
Value preset(Value width, Value height) { return Value::dictionary({{"width", width}, {"height", height}}); }

class QZOptionValidators : public ::testing::Test {
protected:
    // The pad idiom is set because the orientation validator refuses every value on the phone
    // idiom, as the second test shows.
    void SetUp() override { PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPad); }
    // Resets the shared platform settings after each test.
    void TearDown() override { PlatformSettings::reset(); }
};

TEST_F(QZOptionValidators, AcceptAndRefuseAsTheirRulesSay)
{
    // Title matching is exact: "done" is refused although "Done" is listed.
    Value titles = Value::array({"Done", "Save", "Next", "Send"});
    Value tools = Value::array({"crop", "text", "draw"});
    // White is the second accepted colour, under the name `grey`.
    Value red = color(UIColor::redColor()), grey = color(UIColor::whiteColor());
    // One case per row: a validator, a value to check, and whether that value must pass.
    struct Row {
        const char* what;
        // Each row builds its own validator, so no state is shared between rows.
        validatorBlock validator;
        // Bounds the table shows: cell widths from 20 to 120 inclusive; brush sizes from 5 to 80
        // inclusive for every element, with an empty list refused; orientation lists of one to
        // four integers, each from 1 to 4; indexes that are non-negative and integral, where 3.0
        // passes and 3.5 fails.
        Value value;
        // Composite rules: a crop preset needs both sides non-negative, with (0, 0) allowed; its
        // name is optional but must be text if present; an empty preset list passes; text colours
        // need fill and border arrays of equal length.
        bool accepted;
    } rows[] = {
        {"title in the list", stringValueValidator(titles), "Save", true},
        {"title differing in case", stringValueValidator(titles), "done", false},
        {"title as a number", stringValueValidator(titles), 1, false},
        {"RGB colour", rgbColorValidator(), red, true},
        {"grey colour", rgbColorValidator(), grey, true},
        {"pattern colour", rgbColorValidator(), patternColor(), false},
        {"colour as a string", rgbColorValidator(), "#FF0000", false},
        {"orientations on a pad", supportedOrientationsValidator(), Value::array({1, 2, 3, 4}), true},
        {"one orientation", supportedOrientationsValidator(), Value::array({3}), true},
        {"no orientation", supportedOrientationsValidator(), Value::array(), false},
        {"five orientations", supportedOrientationsValidator(), Value::array({1, 2, 3, 4, 1}), false},
        {"orientation 5", supportedOrientationsValidator(), Value::array({1, 5}), false},
        {"orientation 0", supportedOrientationsValidator(), Value::array({0}), false},
        {"orientation as text", supportedOrientationsValidator(), Value::array({"1"}), false},
        {"tool order", toolOrderValidator(tools), Value::array({"text", "crop"}), true},
        {"empty tool order", toolOrderValidator(tools), Value::array(), false},
        {"unknown tool among known", toolOrderValidator(tools), Value::array({"crop", "blur", "text"}), false},
        {"tool order not an array", toolOrderValidator(tools), "crop", false},
        {"preset without name", singleCropPresetValidator(), preset(4, 3), true},
        {"preset with name", singleCropPresetValidator(),
         Value::dictionary({{"name", "Square"}, {"width", 1}, {"height", 1}}), true},
        {"preset with numeric name", singleCropPresetValidator(),
         Value::dictionary({{"name", 7}, {"width", 1}, {"height", 1}}), false},
        {"preset without height", singleCropPresetValidator(), Value::dictionary({{"width", 1}}), false},
        {"preset with negative width", singleCropPresetValidator(), preset(-1, 3), false},
        {"empty preset list", cropPresetsValidator(), Value::array(), true},
        {"presets all valid", cropPresetsValidator(), Value::array({preset(4, 3), preset(0, 0)}), true},
        {"preset width as a string", cropPresetsValidator(), Value::array({preset(4, 3), preset("16", 9)}), false},
        {"cell width 20", cellWidthValidator(), 20, true},
        {"cell width 120", cellWidthValidator(), 120.0, true},
        {"cell width 19.9", cellWidthValidator(), 19.9, false},
        {"cell width 120.5", cellWidthValidator(), 120.5, false},
        {"cell width as text", cellWidthValidator(), "50", false},
        {"colour choice", colorChoiceValidator(), Value::array({red, grey}), true},
        {"empty colour choice", colorChoiceValidator(), Value::array(), false},
        {"colour choice with a pattern", colorChoiceValidator(), Value::array({red, patternColor()}), false},
        {"text colours of equal length", textColorValidator(),
         Value::dictionary({{"fillColors", Value::array({red, grey})}, {"borderColors", Value::array({grey, red})}}), true},
        {"text colours of unequal length", textColorValidator(),
         Value::dictionary({{"fillColors", Value::array({red, grey})}, {"borderColors", Value::array({grey})}}), false},
        {"text colours without borders", textColorValidator(), Value::dictionary({{"fillColors", Value::array({red})}}), false},
        {"brush sizes 5 and 80", brushSizeValidator(), Value::array({5, 80}), true},
        {"brush size 4.9", brushSizeValidator(), Value::array({10, 4.9}), false},
        {"brush size 80.1", brushSizeValidator(), Value::array({80.1}), false},
        {"no brush sizes", brushSizeValidator(), Value::array(), false},
        {"index 3", positiveIndexValidator(), 3, true},
        {"index 0", positiveIndexValidator(), 0, true},
        {"index 3.0 as a real", positiveIndexValidator(), 3.0, true},
        {"index 3.5", positiveIndexValidator(), 3.5, false},
        {"index -1", positiveIndexValidator(), -1, false},
        {"index as text", positiveIndexValidator(), "3", false},
    };
    // The row's description is printed with any failure, so a failing case can be found without
    // its index.
    for (const Row& row : rows) EXPECT_EQ(row.validator(row.value), row.accepted) << row.what;
}

TEST_F(QZOptionValidators, OrientationsAreRefusedOnThePhoneIdiom)
{
    // The block is made while still on the pad idiom.
    validatorBlock validator = supportedOrientationsValidator();
    // On the phone idiom every list is refused, even a single valid orientation.
    PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPhone);
    for (const Value& value : {Value::array({1}), Value::array({1, 2, 3, 4}), Value::array({2, 4})})
        EXPECT_FALSE(validator(value));
    // The idiom is read when a value is checked, not when the block is made.
    PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPad);
    // The same block that refused {2, 4} under the phone idiom accepts it once the pad idiom is
    // back.
    EXPECT_TRUE(validator(Value::array({2, 4})));
}

}  // namespace

}  // namespace tessel

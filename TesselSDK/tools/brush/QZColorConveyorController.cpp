/*
 * Runs the colour strip. A strip index maps through itemAtIndex to an eraser cell, a colour or
 * nothing. Each cell is dequeued or made fresh, then given a chip image and a spoken name, both
 * derived from the colour's bytes. Selections and scrolls become delegate calls that carry the
 * colour's own index. Selection and scrolling share the eraserSelected_ flag, so moving off an
 * eraser cell is reported before the colour it lands on. The delegate is held weakly and locked
 * once per call, and calls go nowhere once it is gone.
 */
#include "TesselSDK/tools/brush/QZColorConveyorController.h"

#include "TesselSDK/tools/brush/QZColorConveyorViewCell.h"
#include "TesselSDK/tools/brush/QZEraserConveyorViewCell.h"

#include "TesselSDK/tools/brush/QZConveyorCellSelection.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "Foundation/NSString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace tessel {

namespace {

// Eraser and colour cells use separate reuse identifiers, so each kind is dequeued from its own
// queue.
constexpr const char* kEraserCellIdentifier = "QZDrawViewController_EraserCell";
constexpr const char* kColorCellIdentifier = "QZDrawViewController_ColorCell";

// The chip's red, green and blue bytes: each component times 255, truncated (clamped first, so
// a component out of range names no byte it cannot be).
std::optional<std::array<unsigned, 3>> chipBytes(const std::shared_ptr<UIColor>& color)
{
    CGFloat rgb[3] = {0, 0, 0};
    // Returns nullopt for a null colour or for one that getRed cannot express in RGB; alpha is not
    // asked for.
    if (!color || !color->getRed(&rgb[0], &rgb[1], &rgb[2], nullptr)) return std::nullopt;
    std::array<unsigned, 3> bytes{};
    // Example: a component of 0.5 gives 127.5, truncated to 127; a component of -0.2 clamps to 0.
    for (int i = 0; i < 3; ++i) bytes[std::size_t(i)] = unsigned(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f);
    return bytes;
}

}  // namespace

std::shared_ptr<QZColorConveyorController> QZColorConveyorController::make(const std::shared_ptr<QZConveyorView>& view)
{
    // The lambda runs the matching init on the object that create makes; init's bool result
    // reports success.
    return NSObject::create<QZColorConveyorController>(
        [&](QZColorConveyorController& controller) { return controller.initWithConveyorView(view); });
}

std::shared_ptr<QZColorConveyorController> QZColorConveyorController::make(const std::shared_ptr<QZConveyorView>& view,
                                                                           Colors colors, bool eraserEnabled)
{
    return NSObject::create<QZColorConveyorController>([&](QZColorConveyorController& controller) {
        return controller.initWithConveyorView(view, std::move(colors), eraserEnabled);
    });
}

bool QZColorConveyorController::initWithConveyorView(const std::shared_ptr<QZConveyorView>& view)
{
    // The one-argument init is the three-argument one with the default colours and the eraser off.
    return initWithConveyorView(view, defaultColors(), false);
}

bool QZColorConveyorController::initWithConveyorView(const std::shared_ptr<QZConveyorView>& view, Colors colors,
                                                     bool eraserEnabled)
{
    // The base initialises first; if it fails, the colours and the eraser flag are never set.
    if (!QZConveyorController::initWithConveyorView(view)) return false;
    colors_ = std::move(colors);
    eraserEnabled_ = eraserEnabled;
    return true;
}

QZColorConveyorController::Colors QZColorConveyorController::defaultColors()
{
    return {UIColor::whiteColor(),  UIColor::blackColor(), UIColor::redColor(),  UIColor::orangeColor(),
            UIColor::yellowColor(), UIColor::greenColor(), UIColor::blueColor(), UIColor::purpleColor()};
}

std::string QZColorConveyorController::chipImageNameForColor(const std::shared_ptr<UIColor>& color)
{
    const auto bytes = chipBytes(color);
    // A colour with no bytes gets an empty name, which the cell turns into no chip image.
    if (!bytes) return "";
    char name[32];
    // Two lowercase hex digits per byte: bytes 255, 128, 0 give "0xffff8000.png", which fits in 32
    // characters.
    std::snprintf(name, sizeof name, "0xff%02x%02x%02x.png", (*bytes)[0], (*bytes)[1], (*bytes)[2]);
    return name;
}

std::string QZColorConveyorController::nameForColor(const std::shared_ptr<UIColor>& color)
{
    struct Named {
        std::uint32_t rgb;
        const char* name;
    };
    // The default colours and the shipped palette.
    static constexpr Named kNames[] = {
        {0xffffff, "White"},     {0x000000, "Black"},  {0xff0000, "Red"},    {0xe5261f, "Red"},
        {0xff7f00, "Orange"},    {0xf28c1a, "Orange"}, {0xffff00, "Yellow"}, {0xf6d629, "Yellow"},
        {0x00ff00, "Green"},     {0x4cb84a, "Green"},  {0x0000ff, "Blue"},   {0x1f9de0, "Blue"},
        {0x2b4fa8, "Dark Blue"}, {0x7f007f, "Purple"}, {0x8e44ad, "Purple"}, {0xe85c9a, "Pink"},
    };
    const auto bytes = chipBytes(color);
    if (!bytes) return "";
    // Packs the bytes as 0xRRGGBB: bytes 229, 38, 31 give 0xe5261f, which the table names Red.
    const std::uint32_t rgb = ((*bytes)[0] << 16) | ((*bytes)[1] << 8) | (*bytes)[2];
    // A linear scan in which the first match wins; several values share one name.
    for (const Named& named : kNames)
        if (named.rgb == rgb) return QZLocalizedString(named.name);
    char hex[16];
    // An unnamed colour falls back to uppercase hex, so bytes 18, 52, 86 give "#123456".
    std::snprintf(hex, sizeof hex, "#%06X", unsigned(rgb));
    return hex;
}

std::shared_ptr<UIColor> QZColorConveyorController::colorAtIndex(NSInteger index) const
{
    // A negative or too-large index gives null, and so does the -1 that eraser items carry.
    if (index < 0 || std::size_t(index) >= colors_.size()) return nullptr;
    return colors_[std::size_t(index)];
}

std::optional<QZColorConveyorController::Item> QZColorConveyorController::itemAtIndex(NSInteger index) const
{
    const NSInteger count = NSInteger(colors_.size());
    // Without the eraser, strip indices and colour indices are the same.
    if (!eraserEnabled_) {
        if (index < 0 || index >= count) return std::nullopt;
        return Item{false, index};
    }
    // With the eraser, the first and last cells are erasers. For 8 colours the strip has 10 cells:
    // cells 0 and 9 are erasers, and cell 3 is colour 2.
    if (index == 0 || index == count + 1) return Item{true, -1};
    if (index < 1 || index > count) return std::nullopt;
    return Item{false, index - 1};
}

NSInteger QZColorConveyorController::numberOfItemsInConveyorView(QZConveyorView*)
{
    // Two extra cells when the eraser is on, one at each end.
    return NSInteger(colors_.size()) + (eraserEnabled_ ? 2 : 0);
}

std::shared_ptr<QZConveyorViewCell> QZColorConveyorController::conveyorViewCellForIndex(QZConveyorView* view,
                                                                                        NSInteger index)
{
    const std::optional<Item> item = itemAtIndex(index);
    if (item && item->eraser) {
        std::shared_ptr<QZEraserConveyorViewCell> cell;
        // With no view, a fresh cell is always made; a queued cell of another class casts to null
        // and also leads to a fresh cell.
        if (view)
            cell = std::dynamic_pointer_cast<QZEraserConveyorViewCell>(
                view->dequeueReusableCellWithIdentifier(kEraserCellIdentifier));
        if (!cell) cell = QZConveyorViewCell::cellWithReuseIdentifier<QZEraserConveyorViewCell>(kEraserCellIdentifier);
        QZConveyorCellShowSelection(*cell, view, index);
        return cell;
    }
    std::shared_ptr<QZColorConveyorViewCell> cell;
    if (view)
        cell = std::dynamic_pointer_cast<QZColorConveyorViewCell>(
            view->dequeueReusableCellWithIdentifier(kColorCellIdentifier));
    if (!cell) cell = QZConveyorViewCell::cellWithReuseIdentifier<QZColorConveyorViewCell>(kColorCellIdentifier);
    // An index outside the strip still yields a colour cell, with no chip and an empty label.
    const std::shared_ptr<UIColor> color = item ? colorAtIndex(item->colorIndex) : nullptr;
    const std::string chip = chipImageNameForColor(color);
    cell->setColorChipImage(chip.empty() ? nullptr : QZSDKResources::imageNamed(chip));
    cell->setAccessibilityLabel(nameForColor(color));
    QZConveyorCellShowSelection(*cell, view, index);
    return cell;
}

void QZColorConveyorController::conveyorViewDidSelectItemAtIndex(QZConveyorView*, NSInteger index)
{
    const std::optional<Item> item = itemAtIndex(index);
    // Strip indices that stand for nothing are ignored.
    if (!item) return;
    auto delegate = delegate_.lock();
    if (item->eraser) {
        // Selecting an eraser cell again, at either end, reports nothing.
        if (eraserSelected_) return;
        eraserSelected_ = true;
        if (delegate) delegate->colorControllerDidSelectEraser(this, true);
        return;
    }
    // Leaving the eraser is reported first, so the delegate sees the eraser off before the new
    // colour.
    if (eraserSelected_) {
        eraserSelected_ = false;
        if (delegate) delegate->colorControllerDidSelectEraser(this, false);
    }
    // The colour is stored and reported even when it is already the selected one.
    selectedColor_ = colorAtIndex(item->colorIndex);
    if (delegate) delegate->colorControllerDidSelectColorAtIndex(this, selectedColor_, item->colorIndex);
}

void QZColorConveyorController::conveyorViewDidScrollToIndex(QZConveyorView*, NSInteger index)
{
    // Scrolling mirrors selection but leaves selectedColor_ alone. It does share eraserSelected_,
    // so after scrolling onto an eraser cell, selecting an eraser reports nothing.
    const std::optional<Item> item = itemAtIndex(index);
    if (!item) return;
    auto delegate = delegate_.lock();
    if (item->eraser) {
        if (eraserSelected_) return;
        eraserSelected_ = true;
        if (delegate) delegate->colorControllerDidScrollToEraser(this, true);
        return;
    }
    if (eraserSelected_) {
        eraserSelected_ = false;
        if (delegate) delegate->colorControllerDidScrollToEraser(this, false);
    }
    // Every colour cell scrolled past is reported, repeats included.
    if (delegate)
        delegate->colorControllerDidScrollToColorAtIndex(this, colorAtIndex(item->colorIndex), item->colorIndex);
}

}  // namespace tessel

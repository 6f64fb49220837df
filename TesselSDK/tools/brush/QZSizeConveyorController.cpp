/*
 * Feeds the brush-size strip. A list of sizes, the six defaults unless others are given, becomes
 * one spot cell per size, and each cell's images and spoken name come from its size truncated to
 * an int. Selecting an index inside the list stores that size and reports it to the weak delegate,
 * and scrolling to one only reports it. Indices outside the list are ignored. Cells are reused
 * from the view under a single identifier.
 */
#include "TesselSDK/tools/brush/QZSizeConveyorController.h"

#include "TesselSDK/tools/brush/QZSpotConveyorViewCell.h"

#include "TesselSDK/tools/brush/QZConveyorCellSelection.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "Foundation/NSString.h"

#include <cmath>
#include <limits>

namespace tessel {

namespace {

// Every size cell shares this identifier, so any cell dequeued under it is expected to cast to a
// spot cell.
constexpr const char* kSizeCellIdentifier = "QZDrawViewController_SizeCell";

// The size as the integer of its image name; sizes no int can hold give 0 rather than undefined
// behaviour.
int truncatedSize(CGFloat size)
{
    // The limits are compared as floats, and INT_MAX rounds up to 2147483648 there, so the >= test
    // turns away exactly the first value int() cannot hold. A size of 12.9 passes and truncates to
    // 12.
    if (!std::isfinite(size) || size <= float(std::numeric_limits<int>::min()) ||
        size >= float(std::numeric_limits<int>::max()))
        return 0;
    return int(size);
}

}  // namespace

std::shared_ptr<QZSizeConveyorController> QZSizeConveyorController::make(const std::shared_ptr<QZConveyorView>& view)
{
    return NSObject::create<QZSizeConveyorController>(
        [&](QZSizeConveyorController& controller) { return controller.initWithConveyorView(view); });
}

std::shared_ptr<QZSizeConveyorController> QZSizeConveyorController::make(const std::shared_ptr<QZConveyorView>& view,
                                                                         std::vector<CGFloat> sizes)
{
    return NSObject::create<QZSizeConveyorController>(
        [&](QZSizeConveyorController& controller) { return controller.initWithConveyorView(view, std::move(sizes)); });
}

bool QZSizeConveyorController::initWithConveyorView(const std::shared_ptr<QZConveyorView>& view)
{
    return initWithConveyorView(view, defaultSizes());
}

bool QZSizeConveyorController::initWithConveyorView(const std::shared_ptr<QZConveyorView>& view,
                                                    std::vector<CGFloat> sizes)
{
    if (!QZConveyorController::initWithConveyorView(view)) return false;
    sizes_ = std::move(sizes);
    // Every controller initialised through here shows the glow box, even though the member itself
    // starts out false.
    showsGlowBox_ = true;
    return true;
}

std::vector<CGFloat> QZSizeConveyorController::defaultSizes()
{
    // Each default needs its own "<N>.png" and "<N>-active.png" images, and an entry in
    // nameForSize's table if it is to get a name.
    return {2, 5, 10, 15, 25, 50};
}

std::string QZSizeConveyorController::imageNameForSize(CGFloat size, bool active)
{
    // For example, 10 active gives "10-active.png", and 2.5 inactive gives "2.png".
    return std::to_string(truncatedSize(size)) + (active ? "-active.png" : ".png");
}

std::string QZSizeConveyorController::nameForSize(CGFloat size)
{
    struct Named {
        int size;
        const char* name;
    };
    static constexpr Named kNames[] = {{2, "Extra Small"}, {5, "Small"},        {10, "Medium"},
                                       {15, "Large"},      {25, "Extra Large"}, {50, "Huge"}};
    const int truncated = truncatedSize(size);
    // The table is matched on the truncated size, so 10.7 is also called "Medium".
    for (const Named& named : kNames)
        if (named.size == truncated) return QZLocalizedString(named.name);
    // A size with no name, such as 12, fills the localised "Size %d" with 12. A non-finite size
    // gives "Size 0".
    return NSStringWithFormat(QZLocalizedString("Size %d"), truncated);
}

CGFloat QZSizeConveyorController::sizeAtIndex(NSInteger index) const
{
    // An index outside the list returns 0, the same value selectedSize has before any selection.
    return holdsIndex(index) ? sizes_[std::size_t(index)] : 0;
}

NSInteger QZSizeConveyorController::numberOfItemsInConveyorView(QZConveyorView*)
{
    return NSInteger(sizes_.size());
}

std::shared_ptr<QZConveyorViewCell> QZSizeConveyorController::conveyorViewCellForIndex(QZConveyorView* view,
                                                                                       NSInteger index)
{
    std::shared_ptr<QZSpotConveyorViewCell> cell;
    if (view)
        cell = std::dynamic_pointer_cast<QZSpotConveyorViewCell>(
            view->dequeueReusableCellWithIdentifier(kSizeCellIdentifier));
    // A fresh cell is made when there is no view or nothing reusable of the spot kind.
    if (!cell) cell = QZConveyorViewCell::cellWithReuseIdentifier<QZSpotConveyorViewCell>(kSizeCellIdentifier);
    const CGFloat size = sizeAtIndex(index);
    cell->setBrushImage(QZSDKResources::imageNamed(imageNameForSize(size, false)));
    // The active image is what the cell shows while it is depressed.
    cell->setActiveBrushImage(QZSDKResources::imageNamed(imageNameForSize(size, true)));
    cell->setAccessibilityLabel(nameForSize(size));
    QZConveyorCellShowSelection(*cell, view, index);
    return cell;
}

void QZSizeConveyorController::conveyorViewDidSelectItemAtIndex(QZConveyorView*, NSInteger index)
{
    if (!holdsIndex(index)) return;
    // The size is stored and reported even when it is the one already selected.
    selectedSize_ = sizes_[std::size_t(index)];
    // The delegate is held weakly; once it is gone, the selection is only stored.
    if (auto delegate = delegate_.lock()) delegate->sizeControllerDidSelectSize(this, selectedSize_);
}

void QZSizeConveyorController::conveyorViewDidScrollToIndex(QZConveyorView*, NSInteger index)
{
    if (!holdsIndex(index)) return;
    // Scrolling reports the size but leaves selectedSize untouched.
    if (auto delegate = delegate_.lock()) delegate->sizeControllerDidScrollToSize(this, sizes_[std::size_t(index)]);
}

}  // namespace tessel

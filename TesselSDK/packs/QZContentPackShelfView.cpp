/*
 * A shelf view that shows a stretched background image, a Get More cell at its left end and, to
 * the right of it, one cell per offered pack. make builds the view through NSObject::create, which
 * runs the descriptor-taking initWithFrame, and each cell gets the same descriptor.
 * setOfferedContentPacks trims the list to the device limit, grows or shrinks the cell array to
 * match, gives each cell its pack, resets a selection that no longer fits and tells the delegate.
 * Layout is deferred to layoutSubviews, and touches are tested only against the Get More cell.
 */
#include "TesselSDK/packs/QZContentPackShelfView.h"

#include "TesselSDKFoundation/QZSDKResources.h"

#include "UIKit/UIDevice.h"

namespace tessel {

namespace {
std::size_t maximumOfferedPacks()
{
    // Phones get 3 pack cells; every other idiom gets 4.
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPhone ? 3 : 4;
}
}  // namespace

std::shared_ptr<QZContentPackShelfView> QZContentPackShelfView::make(CGRect frame,
                                                                     const std::string& contentPackDescriptor)
{
    return NSObject::create<QZContentPackShelfView>(
        [&](QZContentPackShelfView& shelf) { return shelf.initWithFrame(frame, contentPackDescriptor); });
}

bool QZContentPackShelfView::initWithFrame(CGRect frame, const std::string& contentPackDescriptor)
{
    // If the base initialiser fails, no subviews are made.
    if (!UIView::initWithFrame(frame)) return false;
    contentPackDescriptor_ = contentPackDescriptor;
    // The mask is flexible width only, so later changes to the shelf's height do not resize the
    // background.
    backgroundView_ = UIView::viewWithFrame<UIImageView>(bounds());
    backgroundView_->setImage(QZSDKResources::imageNamed("selectionViewShelfBackground.png"));
    backgroundView_->setContentMode(UIViewContentModeScaleToFill);
    backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    addSubview(backgroundView_);
    // The cell starts at CGRectZero and gets its real frame in layoutSubviews.
    getMoreCell_ = QZContentPackShelfCell::make(CGRectZero, contentPackDescriptor_);
    getMoreCell_->setGetMore(true);
    addSubview(getMoreCell_);
    cellArray_.reserve(maximumOfferedPacks());
    selectedIndex_ = -1;
    return true;
}

void QZContentPackShelfView::setOfferedContentPacks(std::vector<std::shared_ptr<QZContentPack>> packs)
{
    // For example, 5 packs on a phone are cut to the first 3.
    if (packs.size() > maximumOfferedPacks()) packs.resize(maximumOfferedPacks());
    // Surplus cells are removed from the end, so the cells at the remaining indices stay the same
    // objects.
    while (cellArray_.size() > packs.size()) {
        cellArray_.back()->removeFromSuperview();
        cellArray_.pop_back();
    }
    while (cellArray_.size() < packs.size()) {
        cellArray_.push_back(QZContentPackShelfCell::make(CGRectZero, contentPackDescriptor_));
        addSubview(cellArray_.back());
    }
    for (std::size_t i = 0; i < packs.size(); ++i) cellArray_[i]->setContentPack(packs[i]);
    offeredContentPacks_ = std::move(packs);
    // A selection past the new end is cleared: with selectedIndex_ 2 and only 2 cells left, it
    // becomes -1.
    if (selectedIndex_ >= NSInteger(cellArray_.size())) selectedIndex_ = -1;
    setNeedsLayout();
    // The delegate is held weakly and is told only if it still exists, after all state is updated.
    if (auto delegate = delegate_.lock()) delegate->contentPackShelfDidUpdateContentPacks(this);
}

void QZContentPackShelfView::setLeftAligned(bool leftAligned)
{
    leftAligned_ = leftAligned;
    setNeedsLayout();
}

void QZContentPackShelfView::setBounceOffset(CGFloat offset)
{
    // An unchanged offset skips the relayout.
    if (offset == bounceOffset_) return;
    bounceOffset_ = offset;
    setNeedsLayout();
}

void QZContentPackShelfView::recievedTouchAtPoint(CGPoint point)
{
    // Forcing layout first makes the Get More frame reflect the latest bounceOffset_.
    layoutIfNeeded();
    if (!CGRectContainsPoint(getMoreCell_->frame(), point)) return;
    if (auto delegate = delegate_.lock()) delegate->contentPackShelfDidSelectGetMore(this);
    // The selection is cleared whether or not a delegate was told.
    selectedIndex_ = -1;
}

void QZContentPackShelfView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGFloat height = bounds().size.height;
    getMoreCell_->setFrame(CGRectMake(bounceOffset_, 0, kCellWidth, height));
    for (std::size_t i = 0; i < cellArray_.size(); ++i) {
        // Pack cell i sits one cell width further right than Get More: with offset 0, cell 0 is at
        // x 70 and cell 2 at x 210.
        cellArray_[i]->setFrame(CGRectMake(bounceOffset_ + kCellWidth * CGFloat(i + 1), 0, kCellWidth, height));
        cellArray_[i]->setHidden(false);
    }
}

}  // namespace tessel

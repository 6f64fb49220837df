/*
 * Builds each item's quick-launch title view at creation and routes titles, edit-button calls,
 * targets and text colours to it. Every forwarder finds that view by casting the current title
 * view, so once a title view of another class is installed they all do nothing. The title is kept
 * in currentTitle_ in either style, so leaving quick-launch style can put it back. Quick-launch
 * style blanks the title and schedules the Edit button's reveal on the main queue.
 */
#include "TesselSDK/shell/QZNavigationItem.h"

#include "Dispatch/Dispatch.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"

namespace tessel {

namespace {
// Seconds before the Edit button slides in.
constexpr double kEditButtonDelay = 1.0;
// The title view's starting frame, before it is sized to fit.
constexpr CGFloat kTitleWidth = 200;
constexpr CGFloat kTitleHeight = 30;
}  // namespace

bool QZNavigationItem::init()
{
    if (!UINavigationItem::init()) return false;
    prepareItem();
    return true;
}

bool QZNavigationItem::initWithTitle(std::string title)
{
    if (!UINavigationItem::initWithTitle(std::move(title))) return false;
    prepareItem();
    return true;
}

void QZNavigationItem::prepareItem()
{
    quickLaunchTitle_ = UIView::viewWithFrame<QZQuickLaunchTitleView>(CGRectMake(0, 0, kTitleWidth, kTitleHeight));
    quickLaunchTitle_->sizeToFit();
    // The platform title is nil unless the item was made with one.
    quickLaunchTitle_->setTitle(title().empty() ? std::nullopt : std::optional<std::string>(title()));
    // This uses the base setter: the view is already sized, so the override's sizeToFit is
    // skipped.
    UINavigationItem::setTitleView(quickLaunchTitle_);
    if (isQuickLaunchStyle()) configureForQuickLaunch();
}

std::shared_ptr<QZQuickLaunchTitleView> QZNavigationItem::titleViewForTitles() const
{
    // Returns null when no title view is set or when it is of another class.
    return std::dynamic_pointer_cast<QZQuickLaunchTitleView>(titleView());
}

void QZNavigationItem::setTitle(std::string title)
{
    currentTitle_ = std::move(title);
    // The title is stored even in quick-launch style, where the logo stays shown instead.
    if (isQuickLaunchStyle()) return;
    if (auto view = titleViewForTitles()) view->setTitle(currentTitle_);
}

void QZNavigationItem::setQuickLaunchStyle(bool quickLaunch)
{
    quickLaunchStyle_ = quickLaunch;
    auto view = titleViewForTitles();
    if (!view) return;
    // Leaving the style shows the stored title, which is nullopt if setTitle was never called.
    if (quickLaunch)
        configureForQuickLaunch();
    else
        view->setTitle(currentTitle_);
}

void QZNavigationItem::configureForQuickLaunch()
{
    auto view = titleViewForTitles();
    if (!view) return;
    view->setTitle(std::nullopt);
    view->setEditButtonTitle(QZLocalizedString("Edit Photo"));
    // The item is held weakly, so the pending block neither keeps it alive nor touches it after
    // release.
    std::weak_ptr<QZNavigationItem> weakItem = self<QZNavigationItem>();
    // 1.0 x NSEC_PER_SEC gives 1,000,000,000 ns, and each call schedules its own animated reveal.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kEditButtonDelay * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [weakItem] {
                       if (auto item = weakItem.lock()) item->setEditButtonHidden(false, true);
                   });
}

void QZNavigationItem::setEditButtonTitle(const std::string& title)
{
    if (auto view = titleViewForTitles()) view->setEditButtonTitle(title);
}

void QZNavigationItem::setEditButtonHidden(bool hidden, bool animated)
{
    if (auto view = titleViewForTitles()) view->setEditButtonHidden(hidden, animated);
}

void QZNavigationItem::removeAllTargets()
{
    if (auto view = titleViewForTitles()) view->removeAllTargets();
}

std::shared_ptr<UIColor> QZNavigationItem::textColor() const
{
    auto view = titleViewForTitles();
    // Returns nil when the title view is not a quick-launch title view.
    return view ? view->textColor() : nullptr;
}

void QZNavigationItem::setTextColor(std::shared_ptr<UIColor> color)
{
    // Nil falls back to the theme's colour option, so passing nil restores the themed look.
    if (!color) color = QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor");
    if (auto view = titleViewForTitles()) view->setTextColor(std::move(color));
}

std::shared_ptr<UIColor> QZNavigationItem::textShadowColor() const
{
    auto view = titleViewForTitles();
    return view ? view->shadowColor() : nullptr;
}

void QZNavigationItem::setTextShadowColor(std::shared_ptr<UIColor> color)
{
    if (!color) color = QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor");
    if (auto view = titleViewForTitles()) view->setShadowColor(std::move(color));
}

void QZNavigationItem::setTitleView(std::shared_ptr<UIView> view)
{
    // A nil view is passed on unsized.
    if (view) view->sizeToFit();
    UINavigationItem::setTitleView(std::move(view));
}

}  // namespace tessel

/*
 * Builds the editor screen's own navigation item with a white title colour once the platform
 * initialiser succeeds, and copies the screen's title into that item after the view loads.
 */
#include "TesselSDK/shell/QZViewController.h"

namespace tessel {

bool QZViewController::initWithNibName(const std::string& nibName, std::shared_ptr<NSBundle> bundle)
{
    if (!UIViewController::initWithNibName(nibName, std::move(bundle))) return false;
    customNavigationItem_ = UINavigationItem::make<QZNavigationItem>();
    customNavigationItem_->setNavigationTitleColor(UIColor::whiteColor());
    return true;
}

void QZViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // The item can be replaced or cleared through the setter, so a null item is skipped.
    if (customNavigationItem_) customNavigationItem_->setTitle(title());
}

}  // namespace tessel

/*
 * Holds one screen's bar contents. Each setter stores its value, then calls changed(), which
 * reaches the bar through the weak bar_ pointer that UINavigationBar sets and clears.
 */
#include "UIKit/UINavigationItem.h"

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationBar.h"

namespace tessel {

bool UINavigationItem::initWithTitle(std::string title)
{
    // No notice is sent here, because no bar can hold the item during initialisation.
    title_ = std::move(title);
    return true;
}

void UINavigationItem::setTitle(std::string title)
{
    title_ = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view)
{
    titleView_ = std::move(view);
    changed();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool /*animated*/)
{
    leftItem_ = std::move(item);
    changed();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool /*animated*/)
{
    rightItem_ = std::move(item);
    changed();
}

void UINavigationItem::changed()
{
    if (auto bar = bar_.lock()) bar->itemChanged(*this);
}

}  // namespace tessel

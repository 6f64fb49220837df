/*
 * Store detail page for frame packs: it gives the localized "Frame" and "Frames" wording and
 * builds its page columns as frame page item views.
 */
#include "TesselSDK/packs/QZFrameContentPackDetailIAPViewController.h"

#include "TesselSDK/packs/QZFrameContentPackIAPPageItemView.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZFrameContentPackDetailIAPViewController::titleDescriptor() const
{
    return QZLocalizedString("Frame");
}

std::string QZFrameContentPackDetailIAPViewController::countDescriptor() const
{
    return QZLocalizedString("Frames");
}

std::shared_ptr<QZScrollBarPageItemView>
QZFrameContentPackDetailIAPViewController::makePageItem(const std::string& reuseIdentifier) const
{
    // The reuse identifier is passed straight through to the frame column's constructor.
    return QZScrollBarPageItemView::itemWithReuseIdentifier<QZFrameContentPackIAPPageItemView>(reuseIdentifier);
}

}  // namespace tessel

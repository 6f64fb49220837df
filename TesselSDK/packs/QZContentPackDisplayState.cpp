/*
 * Maps a pack to the display state that the pack screens share. The pack's requiresDownload flag
 * is checked first, and only then the state of its high-resolution provider.
 */
#include "TesselSDK/packs/QZContentPackDisplayState.h"

namespace tessel {

bool QZContentPackRequiresDownload(QZContentPack& pack)
{
    return pack.valueForKey("requiresDownload").boolValue();
}

QZContentPackDisplayState QZContentPackDisplayStateOfPack(QZContentPack& pack)
{
    // A pack that needs no download counts as installed without the provider being consulted.
    if (!QZContentPackRequiresDownload(pack)) return QZContentPackDisplayState::Installed;
    switch (pack.highResolutionResourceProvider()->state()) {
    case QZContentPackResourceProviderStateDownloaded: return QZContentPackDisplayState::Installed;
    case QZContentPackResourceProviderStateNotDownloaded: return QZContentPackDisplayState::NotDownloaded;
    // Every other provider state, including downloading, is shown as installing.
    default: return QZContentPackDisplayState::Installing;
    }
}

}  // namespace tessel

/*
 * Hands the meme font code the captions' starting size.
 */
#include "TesselSDK/tools/meme/QZMemeDefaultFont.h"

#include "TesselSDKImaging/Text/QZMemeFont.h"

namespace tessel {

CTFontRef createDefaultMemeFont()
{
    return QZMemeFontCreate(100);
}

}  // namespace tessel

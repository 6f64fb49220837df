// QopBitmapFile.h: a photograph (PNG or JPEG) read into a QopBitmap through the platform codec,
// for the example programs.
#pragma once

#include "QopLite/QopTypes.h"

#include <cstddef>
#include <string>

namespace tessel {

namespace qop_examples {

// Builds *bitmap (QopBitmapBuild; the caller frees it with QopBitmapFree) from the file; a photo
// over the limits every program keeps (kImageIOMaximumSide a side, kImageIOMaximumPixels in all)
// is refused, in the words the editor and qz_replay use. On failure the bitmap holds no pixels and *error gives
// the path, quoted (ImageIOQuotedName), and the reason.
bool readBitmapFile(const std::string &path, QopBitmap_t *bitmap, std::string *error);

} // namespace qop_examples

}  // namespace tessel

// QopBitmapFile.h: a photograph (PNG or JPEG) read into a QopBitmap through the platform codec,
// for the example programs.
#pragma once

#include "QopLite/QopTypes.h"

#include <cstddef>
#include <string>

namespace tessel {

namespace qop_examples {

// The longest side read, as the editor and qz_replay read (their images hold at most this).
constexpr std::size_t kQopExampleMaximumSide = 32767;

// Builds *bitmap (QopBitmapBuild; the caller frees it with QopBitmapFree) from the file; a side over
// kQopExampleMaximumSide is refused. On failure the bitmap holds no pixels and *error gives the
// path and the reason.
bool readBitmapFile(const std::string &path, QopBitmap_t *bitmap, std::string *error);

} // namespace qop_examples

}  // namespace tessel

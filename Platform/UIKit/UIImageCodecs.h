#pragma once
// UIImage's side of the PNG and JPEG codec (Platform/ImageIO): its straight alpha to and from
// CGImage's premultiplied pixels.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "ImageIO/ImageIOCodec.h"
#include "UIKit/UIImage.h"

namespace tessel {

// The most pixels a decoded image may have: every program's limit (ImageIOCodec.h).
inline constexpr size_t kUIImageMaximumDecodedPixels = kImageIOMaximumPixels;

// Null when the bytes are not a whole PNG or JPEG this build can read, or claim more pixels than
// `maximumPixels` (at most kUIImageMaximumDecodedPixels); the reason then goes to *reason. With
// `orientation` the pixels are as stored and *orientation says how to show them (the file's
// EXIF orientation); without it they come upright.
CGImageRef UIImageDecodeCGImage(const uint8_t* bytes, size_t length,
                                size_t maximumPixels = kUIImageMaximumDecodedPixels, std::string* reason = nullptr,
                                UIImageOrientation* orientation = nullptr);
// The same from a file, read as a stream (never whole in memory), the pixels as stored and
// *orientation how to show them. The reason does not name the path.
CGImageRef UIImageDecodeCGImageFile(const std::string& path, size_t maximumPixels, std::string* reason,
                                    UIImageOrientation* orientation);
// The same, but the image is made as soon as the file's size is known and handed to `started` (on
// this thread, with its orientation) while its rows are still being decoded into it (see
// CGImageCreateForRows). After a failure the image given there ends with its unread rows transparent.
CGImageRef UIImageDecodeCGImageFileAsRead(const std::string& path, size_t maximumPixels, std::string* reason,
                                          UIImageOrientation* orientation,
                                          const std::function<void(CGImageRef, UIImageOrientation)>& started);
// A PNG holds no orientation: the pixels are written upright, turned as `orientation` says.
std::optional<std::vector<uint8_t>> UIImageEncodePNG(CGImageRef image,
                                                     UIImageOrientation orientation = UIImageOrientationUp);
// Writes the image as a PNG file (upright, as UIImageEncodePNG), beside the target then renamed
// into place; false (with the reason when asked) and nothing partial left when it cannot.
bool UIImageWritePNGFile(CGImageRef image, const std::string& path, std::string* error,
                         UIImageOrientation orientation = UIImageOrientationUp);

// Writes the image upright to `path` in the format its name says (".png", ".jpg" or ".jpeg", any
// case; ImageIO/ImageIOImageFile.h), whole or not at all. *composited (when given) tells that a
// JPEG was asked for and pixels that were not opaque were laid over white. False with the reason.
bool UIImageWriteToFile(const std::shared_ptr<UIImage>& image, const std::string& path, std::string* error,
                        bool* composited = nullptr);
// The same to the first of name(1) ... name(count) that nothing holds, never over a file; that name,
// or empty with the reason.
std::string UIImageWriteToNewFile(const std::shared_ptr<UIImage>& image, const std::function<std::string(int)>& name,
                                  int count, std::string* error, bool* composited = nullptr);

}  // namespace tessel

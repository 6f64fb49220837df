#pragma once
// An image written to the file a person names, in the format its name says: ".png" a PNG, ".jpg"
// or ".jpeg" (any case) a JPEG (ImageIOJPEGWriter.h); no other name is written. The file is written
// whole beside its place and put there only then (Files/FilePartial.h: the mode of the file it
// replaces kept, a link written through to its file); what killed writers left in that folder is
// swept first.

#include "ImageIO/ImageIOCodec.h"

#include <functional>
#include <optional>
#include <string>

namespace tessel {

enum class ImageIOFileFormat { PNG, JPEG };

// The names a written image may end in, as a person reads them in a message.
inline constexpr const char* kImageIOWrittenExtensions = ".png, .jpg or .jpeg";

// The format the name's extension asks for; none for any other extension or none at all.
std::optional<ImageIOFileFormat> ImageIOFileFormatForName(const std::string& path);
// A name ImageIOWriteImageFile takes; false with the refusal ("PATH": ... naming the extensions).
bool ImageIOCheckOutputName(const std::string& path, std::string* error);

// A name a person gave, as messages show it: in double quotes, so that a space at either end
// shows; a quote or backslash inside is escaped, a control character written as \xNN.
std::string ImageIOQuotedName(const std::string& path);

// What a program says, once, after such a JPEG is written.
inline constexpr const char* kImageIOCompositedNote =
    "a JPEG holds no transparency: the pixels that were not opaque are laid over white";

// What a write tells besides success.
struct ImageIOWriteNotes {
    // A JPEG was asked for and some pixel was not opaque: it was composited over white.
    bool transparencyComposited = false;
};

// Writes the pixels to `path` in its name's format, replacing what is there. False with the reason,
// starting with the path, and whatever was at `path` untouched.
bool ImageIOWriteImageFile(const std::string& path, const ImageIOPixels& pixels, std::string* error,
                           ImageIOWriteNotes* notes = nullptr);

// Writes the pixels to the first of name(1), name(2) ... name(count) that nothing holds, in that
// name's format, never over anything, and answers it. The picture is written once and only the
// finished file takes the name. Empty, with the reason starting with the name tried, on failure.
std::string ImageIOWriteImageFileAsNew(const std::function<std::string(int number)>& name, int count,
                                       const ImageIOPixels& pixels, std::string* error,
                                       ImageIOWriteNotes* notes = nullptr);

}  // namespace tessel

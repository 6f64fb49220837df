#pragma once
// Why a file could not be read, in the words a person reads: the readers turn what libpng and
// libjpeg say into one of a few plain reasons, and keep the library's own text for the log.

#include "ImageIO/ImageIOStream.h"

#include <string>

namespace tessel {

enum class ImageIOReadFailure {
    CutShort,         // the file ends before the format does
    DataEndEarly,     // the picture's compressed data stop before its last row, inside the file
    Damaged,          // a checksum, a table or a code that cannot be right
    UnsupportedPNG,   // a kind of PNG libpng does not read (a critical chunk it does not know)
    UnsupportedJPEG,  // a kind of JPEG (lossless, hierarchical, 12-bit) libjpeg does not read
    TooLarge,         // more than the decoder may set aside memory for
};

// The plain reason, as it follows a file's name in a message.
const char* ImageIOReadFailureReason(ImageIOReadFailure failure);

// What libpng's message (its error text, or one of the reader's own) tells.
ImageIOReadFailure ImageIOPNGReadFailure(const char* message);

// Logs the library's words, once a failure, naming the input's file (or "an image in memory"),
// and answers the plain reason.
std::string ImageIOReportReadFailure(const ImageIOInput& input, ImageIOReadFailure failure, const char* library,
                                     const char* message);

}  // namespace tessel

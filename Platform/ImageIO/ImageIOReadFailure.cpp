/*
 * Turns failures into the plain reasons a person reads, and sorts libpng's message text into those
 * failures by substring search. The groups are tried in a fixed order, so the first group that
 * matches wins. ImageIOReportReadFailure logs the library's own words with the input's quoted name
 * and returns the plain reason, so the caller shows that reason while the log keeps the detail.
 */
#include "ImageIO/ImageIOReadFailure.h"

#include "ImageIO/ImageIOImageFile.h"
#include "ImageIO/ImageIOReaders.h"

#include "Foundation/NSLog.h"

#include <cstring>
#include <initializer_list>

namespace tessel {

namespace {

bool mentions(const char* message, const char* words)
{
    return std::strstr(message, words) != nullptr;
}

bool mentionsAny(const char* message, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (mentions(message, word)) return true;
    return false;
}

}  // namespace

const char* ImageIOReadFailureReason(ImageIOReadFailure failure)
{
    switch (failure) {
    case ImageIOReadFailure::CutShort: return "the file is cut short";
    case ImageIOReadFailure::DataEndEarly: return "the picture's data end before the picture does";
    case ImageIOReadFailure::Damaged: return "the picture's data are damaged";
    case ImageIOReadFailure::UnsupportedPNG: return "an unsupported kind of PNG";
    case ImageIOReadFailure::UnsupportedJPEG: return "an unsupported kind of JPEG";
    case ImageIOReadFailure::TooLarge: return kImageIOTooLarge;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it then
    // reads as damage.
    return "the picture's data are damaged";
}

ImageIOReadFailure ImageIOPNGReadFailure(const char* message)
{
    // With no text to go on, a failure counts as damage.
    if (!message) return ImageIOReadFailure::Damaged;
    // libpng's reads past the end ("Read Error"), and the full interface's own.
    if (mentionsAny(message, {"Read Error", ImageIOReadFailureReason(ImageIOReadFailure::CutShort)}))
        return ImageIOReadFailure::CutShort;
    if (mentionsAny(message, {"Not enough image data", "Not enough compressed data"}))
        return ImageIOReadFailure::DataEndEarly;
    // Fragments without their first letter match either case of it, as in "Out of memory" and "out
    // of memory". A message about chunk data being too large is kept out of this case.
    if (mentionsAny(message, {kImageIOTooLarge, "exceeds user limit", "too large", "too high to process",
                              "too many bytes to allocate", "ut of memory", "ut of Memory", "nsufficient memory"}) &&
        !mentions(message, "chunk data is too large"))
        return ImageIOReadFailure::TooLarge;
    // A chunk the picture needs that libpng does not know: an extension of another maker's, not
    // bytes gone wrong.
    if (mentions(message, "critical chunk")) return ImageIOReadFailure::UnsupportedPNG;
    return ImageIOReadFailure::Damaged;
}

std::string ImageIOReportReadFailure(const ImageIOInput& input, ImageIOReadFailure failure, const char* library,
                                     const char* message)
{
    const char* reason = ImageIOReadFailureReason(failure);
    const std::string name = input.name().empty() ? "an image in memory" : ImageIOQuotedName(input.name());
    // A null or empty message is logged as "nothing", so the line always names what the library
    // said.
    NSLog("%s: cannot be read (%s); %s says \"%s\"", name.c_str(), reason, library,
          message && *message ? message : "nothing");
    return reason;
}

}  // namespace tessel

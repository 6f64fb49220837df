/*
 * Encodes pixels as PNG or JPEG, chosen by the name's ending, into a partial file that is only put
 * in place once every byte is written. ImageIOWriteImageFile replaces the named path;
 * ImageIOWriteImageFileAsNew encodes once, then tries numbered names in turn until one is free.
 * Each error names the path through ImageIOQuotedName.
 */
#include "ImageIO/ImageIOImageFile.h"

#include "ImageIO/ImageIOJPEGWriter.h"
#include "ImageIO/ImageIOPNGWriter.h"
#include "Files/FilePartial.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

namespace tessel {

namespace {

bool endsWith(const std::string& path, const char* extension)
{
    const std::size_t length = std::strlen(extension);
    // Matches regardless of case, but only with at least one character before the extension that
    // is not a slash: "a.PNG" matches, while ".png" and "dir/.png" do not.
    return path.size() > length && strcasecmp(path.c_str() + path.size() - length, extension) == 0 &&
           path[path.size() - length - 1] != '/';
}

// The picture encoded into a new partial file beside `path` (to replace it, or beside a name not
// yet held when `asNew`), or null with the reason.
std::unique_ptr<FilePartial> writePartial(const std::string& path, bool asNew, ImageIOFileFormat format,
                                          const ImageIOPixels& pixels, std::string* reason, ImageIOWriteNotes* notes)
{
    const std::string folder = FileFolderOf(path);
    std::unique_ptr<FilePartial> file =
        asNew ? FilePartial::inFolder(folder, reason) : FilePartial::toReplace(path, reason);
    if (!file) return nullptr;
    bool written = false;
    if (format == ImageIOFileFormat::JPEG) {
        bool composited = false;
        // JPEG bytes go straight to the file as they are encoded. A write that fails makes the
        // encoder fail, and its reason is what is reported.
        written = ImageIOEncodeJPEG(
            pixels, [&file](const void* bytes, std::size_t length) { return file->write(bytes, length); }, &composited,
            reason);
        if (notes) notes->transparencyComposited = composited;
    } else {
        std::vector<ImageIOPNGPiece> pieces;
        // PNG is encoded whole into pieces first. Each piece is released as soon as it is written,
        // so the encoded copy shrinks while the file grows.
        written = ImageIOEncodePNGPieces(pixels, &pieces, reason);
        for (std::size_t i = 0; written && i < pieces.size(); ++i) {
            written = file->write(pieces[i].bytes.get(), pieces[i].length);
            // Any reason the encoder gave is replaced by the failed write's errno text.
            if (!written && reason) *reason = std::strerror(errno);
            pieces[i] = ImageIOPNGPiece();
        }
    }
    // On failure the partial file is dropped here and never replaces or places anything.
    return written ? std::move(file) : nullptr;
}

}  // namespace

std::optional<ImageIOFileFormat> ImageIOFileFormatForName(const std::string& path)
{
    if (endsWith(path, ".png")) return ImageIOFileFormat::PNG;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return ImageIOFileFormat::JPEG;
    return std::nullopt;
}

std::string ImageIOQuotedName(const std::string& path)
{
    std::string quoted = "\"";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            // A control byte or DEL becomes four visible characters: a newline is written as \x0A.
            // The buffer holds those four and the terminator.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool ImageIOCheckOutputName(const std::string& path, std::string* error)
{
    if (ImageIOFileFormatForName(path)) return true;
    if (error)
        *error = ImageIOQuotedName(path) + ": the name must end in " + kImageIOWrittenExtensions +
                 " (the format written follows it)";
    return false;
}

bool ImageIOWriteImageFile(const std::string& path, const ImageIOPixels& pixels, std::string* error,
                           ImageIOWriteNotes* notes)
{
    std::string reason;
    const std::optional<ImageIOFileFormat> format = ImageIOFileFormatForName(path);
    // With no known ending, the result is false and the error is set, as ImageIOCheckOutputName
    // gives them.
    if (!format) return ImageIOCheckOutputName(path, error);
    // Looked at again here: the path may have become something else since the caller checked it.
    if (!ImageIOCheckOutputPath(path, error)) return false;
    std::unique_ptr<FilePartial> file = writePartial(path, false, *format, pixels, &reason, notes);
    if (file && file->replace(&reason)) return true;
    if (error) *error = ImageIOQuotedName(path) + ": " + reason;
    return false;
}

std::string ImageIOWriteImageFileAsNew(const std::function<std::string(int number)>& name, int count,
                                       const ImageIOPixels& pixels, std::string* error, ImageIOWriteNotes* notes)
{
    // The first name alone decides the format, and the picture is encoded only once. Every later
    // number is placed with those same bytes.
    const std::string first = name(1);
    std::string reason;
    const std::optional<ImageIOFileFormat> format = ImageIOFileFormatForName(first);
    if (!format) {
        ImageIOCheckOutputName(first, error);
        return "";
    }
    std::unique_ptr<FilePartial> file = writePartial(first, true, *format, pixels, &reason, notes);
    if (!file) {
        if (error) *error = ImageIOQuotedName(first) + ": " + reason;
        return "";
    }
    // A name that is already taken moves on to the next number. Any other failure stops the
    // search. With a count below 1, no name is tried and the result is the "taken" error.
    for (int number = 1; number <= count; ++number) {
        const std::string path = number == 1 ? first : name(number);
        bool taken = false;
        if (file->placeAsNew(path, &taken, &reason)) return path;
        if (!taken) {
            if (error) *error = ImageIOQuotedName(path) + ": " + reason;
            return "";
        }
    }
    if (error) *error = ImageIOQuotedName(first) + ": every numbered name is taken";
    return "";
}

}  // namespace tessel

// Reading: the PNG and JPEG readers (ImageIOReaders.h), turning the picture upright for callers
// that take it so. Writing: ImageIOPNGWriter, into a file beside the target that is renamed into
// place.
#include "ImageIO/ImageIOCodec.h"

#include "ImageIO/ImageIOImageFile.h"
#include "ImageIO/ImageIOPNGWriter.h"
#include "Files/FilePartial.h"
#include "ImageIO/ImageIOReaders.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

// Every public function reports failure through this. With a null error pointer the reason is
// dropped, and only the false result tells the caller.
void setError(std::string* error, const std::string& reason)
{
    if (error) *error = reason;
}

enum class Format { None, PNG, JPEG };

// Chooses the reader by content alone: the PNG signature, or the three bytes a JPEG starts with. A
// null input, one shorter than a signature, or one whose read fails gives None.
Format formatOf(const ImageIOInput* input)
{
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t head[8] = {};
    if (!input) return Format::None;
    // The length test comes first, so a 5-byte input is never read past its end. A failed readAt
    // counts as no match, not as an error.
    if (input->length() >= 8 && input->readAt(0, head, 8) && std::memcmp(head, pngSignature, 8) == 0)
        return Format::PNG;
    if (input->length() >= 3 && input->readAt(0, head, 3) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return Format::JPEG;
    return Format::None;
}

// The alpha choice reaches only the PNG reader, because the JPEG reader gives opaque pixels. The
// readers set their own reasons, and only unrecognised content gets the reason below.
bool decodeStored(const ImageIOInput* input, const ImageIOStoredAllocator& allocate, ImageIOAlpha alpha,
                  std::string* error, const ImageIORowsDecoded& rowsDecoded = {})
{
    switch (formatOf(input)) {
    case Format::PNG: return ImageIOReadPNG(*input, allocate, alpha == ImageIOAlpha::Premultiplied, error, rowsDecoded);
    case Format::JPEG: return ImageIOReadJPEG(*input, allocate, error, rowsDecoded);
    case Format::None: break;
    }
    setError(error, "not a PNG or JPEG image");
    return false;
}

// Answers false for anything unrecognised, so a caller never skips its alpha pass on bytes that
// are no image.
bool decodesOpaque(const ImageIOInput* input)
{
    switch (formatOf(input)) {
    case Format::PNG: return ImageIOPNGDecodesOpaque(*input);
    // The JPEG reader gives every pixel alpha 255.
    case Format::JPEG: return true;
    case Format::None: break;
    }
    return false;
}

// The picture upright in the caller's pixels: an upright picture is decoded straight into them,
// a turned one into pixels of its own first and then turned into them.
bool decodeUpright(const ImageIOInput* input, const ImageIOPixelAllocator& allocate, std::string* error)
{
    std::uint8_t* upright = nullptr;
    std::vector<std::uint8_t> stored;
    std::size_t storedWidth = 0, storedHeight = 0;
    ImageIOOrientation turn = ImageIOOrientation::Up;
    // The reader calls this once it knows the stored size and orientation. The caller is always
    // asked for the upright size: a stored 4000x3000 picture with a quarter turn asks for
    // 3000x4000. An upright picture decodes straight into the caller's pixels. Any other decodes
    // into `stored`, owned here, and this records what ImageIOTurnPixels needs later.
    const ImageIOStoredAllocator askUpright = [&](std::size_t width, std::size_t height,
                                                  ImageIOOrientation orientation) -> void* {
        const bool swaps = ImageIOOrientationSwapsSides(orientation);
        upright = static_cast<std::uint8_t*>(allocate(swaps ? height : width, swaps ? width : height));
        // A null from the caller is handed back to the reader as a refusal, and `turn` stays Up,
        // so nothing is turned afterwards.
        if (!upright || orientation == ImageIOOrientation::Up) return upright;
        // The buffer is packed RGBA at the stored size, 4 bytes a pixel.
        stored.resize(width * height * 4);
        storedWidth = width;
        storedHeight = height;
        turn = orientation;
        return stored.data();
    };
    if (!decodeStored(input, askUpright, ImageIOAlpha::Straight, error)) return false;
    // Turns only after a whole successful decode. A bytesPerRow of 0 tells ImageIOTurnPixels that
    // the stored rows are packed.
    if (turn != ImageIOOrientation::Up) ImageIOTurnPixels(stored.data(), storedWidth, storedHeight, 0, turn, upright);
    return true;
}

bool decodeStoredInto(const ImageIOInput* input, const ImageIOPixelAllocator& allocate, ImageIOAlpha alpha,
                      ImageIOOrientation* orientation, std::string* error, const ImageIORowsDecoded& rowsDecoded = {})
{
    // The caller's allocator gets the stored size unchanged. The orientation is written before the
    // allocator runs, so the allocator can already read it.
    const ImageIOStoredAllocator askStored = [&](std::size_t width, std::size_t height,
                                                 ImageIOOrientation stored) -> void* {
        if (orientation) *orientation = stored;
        return allocate(width, height);
    };
    const bool decoded = decodeStored(input, askStored, alpha, error, rowsDecoded);
    // A failure sets the orientation back to Up, so a caller never turns pixels from a failed
    // decode by a tag read midway.
    if (orientation && !decoded) *orientation = ImageIOOrientation::Up;
    return decoded;
}

// Writes the pieces, one after another, into a fresh file beside `path`, then renames it over `path`.
bool replaceFile(const std::string& path, const std::vector<std::pair<const std::uint8_t*, std::size_t>>& pieces,
                 std::string* error)
{
    // Looked at again here: the path may have become something else since the caller checked it.
    if (!ImageIOCheckOutputPath(path, error)) return false;
    std::string reason;
    std::unique_ptr<FilePartial> file = FilePartial::toReplace(path, &reason);
    bool written = file != nullptr;
    // Pieces are written in order. After the first failed write no later piece is written, and
    // errno is read straight after that write.
    for (const auto& [bytes, length] : pieces)
        if (written && !file->write(bytes, length)) {
            written = false;
            reason = std::strerror(errno);
        }
    // replace is asked only when every piece was written. Otherwise the reason comes from
    // toReplace or from the failed write, prefixed with the plain path.
    if (written && file->replace(&reason)) return true;
    setError(error, path + ": " + reason);
    return false;
}

}  // namespace

bool ImageIOCheckOutputPath(const std::string& path, std::string* error)
{
    // stat follows links: a link to a FIFO or a device is refused as they are; one to a regular
    // file has that file replaced; one that leads nowhere is refused, naming where it leads.
    struct stat status {};
    // A stat that fails with ENOENT while lstat succeeds means a link that leads nowhere. Any
    // other failure, including a path that names nothing yet, is accepted and left to the writer
    // to report.
    if (stat(path.c_str(), &status) != 0) {
        struct stat link {};
        if (errno != ENOENT || lstat(path.c_str(), &link) != 0) return true;
        std::string reason;
        // FileFollowLinks is called here only for the reason it fills in, which names where the
        // link leads.
        FileFollowLinks(path, &reason);
        setError(error, path + ": " + reason);
        return false;
    }
    if (S_ISREG(status.st_mode)) return true;
    // A directory gets its own reason. Every other kind of file that is not regular shares one
    // reason.
    setError(error, ImageIOQuotedName(path) + (S_ISDIR(status.st_mode)
                                                   ? ": is a directory"
                                                   : ": is not a regular file (a device, a FIFO or a socket)"));
    return false;
}

void* ImageIOAskForPixels(const ImageIOStoredAllocator& allocate, std::size_t width, std::size_t height,
                          ImageIOOrientation orientation) noexcept
{
    // An allocator that throws is turned into null, the same refusal as returning null, so this
    // can be called from noexcept code.
    try {
        return allocate(width, height, orientation);
    } catch (...) {
        return nullptr;
    }
}

bool ImageIODecode(const void* bytes, std::size_t length, const ImageIOPixelAllocator& allocate, std::string* error)
{
    const auto input = ImageIOInput::fromMemory(static_cast<const std::uint8_t*>(bytes), length);
    // If fromMemory gives null, formatOf finds no format, and the decode fails with "not a PNG or
    // JPEG image".
    return decodeUpright(input.get(), allocate, error);
}

bool ImageIODecodesOpaque(const void* bytes, std::size_t length)
{
    const auto input = ImageIOInput::fromMemory(static_cast<const std::uint8_t*>(bytes), length);
    return decodesOpaque(input.get());
}

bool ImageIODecodeStored(const void* bytes, std::size_t length, const ImageIOPixelAllocator& allocate,
                         ImageIOOrientation* orientation, std::string* error)
{
    const auto input = ImageIOInput::fromMemory(static_cast<const std::uint8_t*>(bytes), length);
    return decodeStoredInto(input.get(), allocate, ImageIOAlpha::Straight, orientation, error);
}

bool ImageIODecodeFile(const std::string& path, const ImageIOPixelAllocator& allocate, std::string* error)
{
    std::string reason;
    const auto input = ImageIOInput::fromFile(path, &reason);
    // An open failure and a decode failure both land in the local reason. That way the quoted path
    // is prefixed once, whichever step failed.
    if (input && decodeUpright(input.get(), allocate, &reason)) return true;
    setError(error, ImageIOQuotedName(path) + ": " + reason);
    return false;
}

bool ImageIODecodeFileStored(const std::string& path, const ImageIOPixelAllocator& allocate, ImageIOAlpha alpha,
                             ImageIOOrientation* orientation, std::string* error,
                             const ImageIORowsDecoded& rowsDecoded)
{
    // The orientation is set to Up before anything can fail, so it is defined even when the file
    // cannot be opened.
    if (orientation) *orientation = ImageIOOrientation::Up;
    std::string reason;
    const auto input = ImageIOInput::fromFile(path, &reason);
    if (!input) {
        // Unlike ImageIODecodeFile, the reason here carries no path.
        setError(error, reason);
        return false;
    }
    return decodeStoredInto(input.get(), allocate, alpha, orientation, error, rowsDecoded);
}

bool ImageIOEncodePNG(const ImageIOPixels& pixels, std::vector<std::uint8_t>* png, std::string* error)
{
    // Cleared first, so a failed encode leaves *png empty rather than holding stale bytes.
    png->clear();
    std::vector<ImageIOPNGPiece> pieces;
    if (!ImageIOEncodePNGPieces(pixels, &pieces, error)) return false;
    std::size_t length = 0;
    // The pieces' lengths are totalled so that one reserve covers the whole PNG.
    for (const ImageIOPNGPiece& piece : pieces) length += piece.length;
    png->reserve(length);
    for (ImageIOPNGPiece& piece : pieces) {
        png->insert(png->end(), piece.bytes.get(), piece.bytes.get() + piece.length);
        // Each piece is replaced by an empty one once it is copied, so its buffer can go before
        // the next piece is copied.
        piece = ImageIOPNGPiece();
    }
    return true;
}

bool ImageIOEncodePNG(const void* rgba, std::size_t width, std::size_t height, std::vector<std::uint8_t>* png,
                      std::string* error)
{
    // A bytesPerRow of 0 means the rows are packed.
    return ImageIOEncodePNG(ImageIOPixels{rgba, width, height, 0, ImageIOAlpha::Straight}, png, error);
}

bool ImageIOWritePNGFile(const std::string& path, const ImageIOPixels& pixels, std::string* error)
{
    std::vector<ImageIOPNGPiece> pieces;
    std::string reason;
    // Encoding failures get the path prefix here, and replaceFile prefixes its own failures.
    if (!ImageIOEncodePNGPieces(pixels, &pieces, &reason)) {
        setError(error, path + ": " + reason);
        return false;
    }
    std::vector<std::pair<const std::uint8_t*, std::size_t>> order;
    // `order` only borrows the pieces' bytes, so `pieces` must stay alive until replaceFile
    // returns.
    for (const ImageIOPNGPiece& piece : pieces) order.emplace_back(piece.bytes.get(), piece.length);
    return replaceFile(path, order, error);
}

bool ImageIOWritePNGFile(const std::string& path, const void* rgba, std::size_t width, std::size_t height,
                         std::string* error)
{
    return ImageIOWritePNGFile(path, ImageIOPixels{rgba, width, height, 0, ImageIOAlpha::Straight}, error);
}

bool ImageIOWriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error)
{
    // The bytes are written as they are, as a single piece.
    return replaceFile(path, {{bytes.data(), bytes.size()}}, error);
}

}  // namespace tessel

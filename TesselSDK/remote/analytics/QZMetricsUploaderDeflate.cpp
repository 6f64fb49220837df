/*
 * Compresses a buffer into gzip format with zlib. When a memory allowance is given, zlib's
 * allocations go through allocateWithin, which refuses them once the allowance is spent. Output
 * grows in 16 KB steps until deflate reports the stream finished, and any other ending returns
 * nil.
 */
#include <zlib.h>

#include <cstdlib>

#include "TesselSDK/remote/analytics/QZMetricsUploader.h"

namespace tessel {

namespace {

constexpr std::size_t kOutputStep = 16384;

// zlib's allocations against an allowance: past it they fail as an exhausted heap would.
struct Allowance {
    std::size_t left;
};

// Frees are not credited back, so the allowance caps the total allocated over the stream's life,
// not what is live at one time.
voidpf allocateWithin(voidpf opaque, uInt items, uInt size)
{
    auto* allowance = static_cast<Allowance*>(opaque);
    // Computed in size_t, so items times size does not wrap at the 32-bit uInt range.
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    if (bytes > allowance->left) return Z_NULL;
    allowance->left -= bytes;
    return std::calloc(items, size);
}

void freeWithin(voidpf, voidpf address)
{
    std::free(address);
}

}  // namespace

std::optional<Value::Data> QZMetricsUploader::gzipDeflatedDataWithData(const Value::Data& data,
                                                                       std::optional<std::size_t> memoryLimit)
{
    // Empty input is returned as it is, without gzip framing.
    if (data.empty()) return data;
    z_stream stream{};
    Allowance allowance{memoryLimit.value_or(0)};
    if (memoryLimit) {
        stream.zalloc = allocateWithin;
        stream.zfree = freeWithin;
        stream.opaque = &allowance;
    }
    // Window bits 31: a 32 KB window with gzip framing.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    Value::Data output(kOutputStep);
    int status = Z_OK;
    do {
        // Grows only after the last call filled the buffer; total_out marks where the next output
        // goes.
        if (stream.total_out >= output.size()) output.resize(output.size() + kOutputStep);
        stream.next_out = output.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(output.size() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
    } while (stream.avail_out == 0 && status != Z_STREAM_ERROR);
    deflateEnd(&stream);
    // Only Z_STREAM_END means all input was compressed and the trailer written; anything else
    // returns nil.
    if (status != Z_STREAM_END) return std::nullopt;
    output.resize(stream.total_out);
    return output;
}

}  // namespace tessel

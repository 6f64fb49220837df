#pragma once
// The photos the open benchmark reads, made once: a phone-like JPEG tagged with a Display P3
// profile (LittleCMS builds it from P3's primaries, D65 and sRGB's curve) and its untagged twin,
// the same scan bytes without the profile.

#include <cstddef>
#include <string>

namespace tessel {

struct ImageIOBenchPhotos {
    std::string tagged;    // Display P3
    std::string untagged;  // no profile: read as sRGB
};

// Makes the two files in `dir` unless they are there already; empty paths when they cannot be made.
ImageIOBenchPhotos ImageIOMakeBenchPhotos(const std::string& dir, std::size_t width, std::size_t height);

}  // namespace tessel

#pragma once
// The profiles already examined, kept for the next photo with the same one: a camera's or a
// phone's photos share a handful, and examining one (would it wreck the photo, is it sRGB's, the
// transform itself) costs as much as decoding a small photo. Keyed by what was examined (a
// profile's bytes, or a PNG's chromaticities and gamma) and the picture's samples; a few entries,
// the least recently used dropped first. Shared by every decoding thread.

#include "ImageIO/ImageIOColourTransform.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessel {

struct ImageIOColourKey {
    enum class Source : char { ICC, Chromaticities };
    Source source = Source::ICC;
    ImageIOColourSamples samples = ImageIOColourSamples::RGBA8;
    bool grey = false;
    std::string_view bytes;
};

class ImageIOColourTransformCache {
public:
    using Examine = std::function<std::shared_ptr<const ImageIOColourTransform>()>;

    static ImageIOColourTransformCache& shared();

    // What was found for the key before, or what `examine` finds now (kept, unless the bytes are
    // too many to keep). Two threads meeting a new key at once may both examine it.
    std::shared_ptr<const ImageIOColourTransform> find(const ImageIOColourKey& key, const Examine& examine);

    // How many times `examine` was run since the process started.
    std::size_t examined() const;

private:
    struct Entry {
        ImageIOColourKey::Source source;
        ImageIOColourSamples samples;
        bool grey;
        std::size_t hash;
        std::string bytes;
        std::shared_ptr<const ImageIOColourTransform> transform;
    };
    // Moves a matching entry to the front and answers it; null when there is none. Under mutex_.
    std::shared_ptr<const ImageIOColourTransform> lookUp(const ImageIOColourKey& key, std::size_t hash);

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // the most recently used first
    std::size_t bytes_ = 0;     // of the entries' keys
    std::size_t examined_ = 0;
};

}  // namespace tessel

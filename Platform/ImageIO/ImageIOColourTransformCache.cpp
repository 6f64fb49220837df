#include "ImageIO/ImageIOColourTransformCache.h"
#include "Dispatch/DispatchShutdown.h"

#include <functional>

namespace tessel {

namespace {

// A camera's profile, a phone's, sRGB's and a few more; a printer's CMYK profile may take a few
// megabytes of key alone.
constexpr std::size_t kMostEntries = 8;
constexpr std::size_t kMostBytes = std::size_t{8} << 20;

}  // namespace

ImageIOColourTransform::ImageIOColourTransform() = default;

ImageIOColourTransform::~ImageIOColourTransform()
{
    if (transform) cmsDeleteTransform(transform);
    if (context) cmsDeleteContext(context);
}

ImageIOColourTransformCache& ImageIOColourTransformCache::shared()
{
    static auto* cache =
        DispatchShutdown::freedAtUnload(new ImageIOColourTransformCache);  // lives as long as the process or the plugin
    return *cache;
}

std::shared_ptr<const ImageIOColourTransform> ImageIOColourTransformCache::lookUp(const ImageIOColourKey& key,
                                                                                  std::size_t hash)
{
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->hash != hash || entry->source != key.source || entry->samples != key.samples ||
            entry->grey != key.grey || entry->bytes != key.bytes)
            continue;
        entries_.splice(entries_.begin(), entries_, entry);
        return entry->transform;
    }
    return nullptr;
}

std::shared_ptr<const ImageIOColourTransform> ImageIOColourTransformCache::find(const ImageIOColourKey& key,
                                                                                const Examine& examine)
{
    const std::size_t hash = std::hash<std::string_view>{}(key.bytes);
    {
        const std::lock_guard lock(mutex_);
        if (auto found = lookUp(key, hash)) return found;
        ++examined_;
    }
    // Examined unlocked: other photos' profiles are found meanwhile.
    std::shared_ptr<const ImageIOColourTransform> made = examine();
    // Without a context of its own the examination never ran (out of memory): asked again next time.
    if (!made || !made->context || key.bytes.size() > kMostBytes) return made;
    const std::lock_guard lock(mutex_);
    if (auto found = lookUp(key, hash)) return found;
    entries_.push_front({key.source, key.samples, key.grey, hash, std::string(key.bytes), made});
    bytes_ += key.bytes.size();
    while (entries_.size() > kMostEntries || bytes_ > kMostBytes) {
        bytes_ -= entries_.back().bytes.size();
        entries_.pop_back();
    }
    return made;
}

std::size_t ImageIOColourTransformCache::examined() const
{
    const std::lock_guard lock(mutex_);
    return examined_;
}

}  // namespace tessel

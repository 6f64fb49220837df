#include "ImageIO/ImageIOColourStrips.h"

#include "Dispatch/Dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tessel {

namespace {

// A megabyte of pixels: the rows a strip's worker reads are still in the shared cache, and a 48 MP
// photo makes some 200 strips to share between the cores.
constexpr std::size_t kStripPixels = std::size_t{1} << 18;

}  // namespace

// Between the reader and the workers, which may start after the reader has returned: a worker
// takes strips only while some are left, so one that comes late finds none and touches nothing
// but this.
struct ImageIOColourStrips::Shared {
    std::mutex mutex;
    std::condition_variable stripDone;
    std::size_t ready = 0;      // strips whose rows all hold samples
    std::size_t taken = 0;      // strips [0, taken) have been taken, in order
    std::size_t converted = 0;  // of those, how many are finished
    std::size_t skipped = 0;    // of those, how many were abandoned unstarted
    std::size_t topDone = 0;    // strips [0, topDone) are finished
    std::vector<bool> done;
    std::size_t workers = 0;  // asked for and not yet gone
    const std::function<void(std::size_t)>* convert = nullptr;

    // Takes and converts strips while any is ready. Under the lock, which it lets go meanwhile.
    void convertReady(std::unique_lock<std::mutex>& lock)
    {
        while (taken < ready) {
            const std::size_t strip = taken++;
            lock.unlock();
            (*convert)(strip);
            lock.lock();
            done[strip] = true;
            ++converted;
            stripDone.notify_all();
        }
    }
};

ImageIOColourStrips::ImageIOColourStrips(const ImageIOColourConversion& colour, const void* from,
                                         std::size_t fromBytesPerRow, std::uint8_t* to, std::size_t width,
                                         std::size_t height, StripConverted converted)
    : colour_(colour), from_(static_cast<const std::uint8_t*>(from)), fromBytesPerRow_(fromBytesPerRow), to_(to),
      width_(width), height_(height), converted_(std::move(converted)),
      stripRows_(std::max<std::size_t>(1, kStripPixels / std::max<std::size_t>(1, width))),
      strips_((height + stripRows_ - 1) / stripRows_)
{
    if (strips_ < 2) return;
    convert_ = [this](std::size_t strip) { convertStrip(strip); };
    shared_ = std::make_shared<Shared>();
    shared_->done.assign(strips_, false);
    shared_->convert = &convert_;
}

ImageIOColourStrips::~ImageIOColourStrips()
{
    abandon();
}

void ImageIOColourStrips::convertStrip(std::size_t strip) const
{
    const std::size_t top = strip * stripRows_;
    const std::size_t bottom = std::min(height_, top + stripRows_);
    for (std::size_t y = top; y < bottom; ++y)
        colour_.convertRow(from_ + y * fromBytesPerRow_, to_ + y * width_ * 4, width_);
    if (converted_) converted_(to_ + top * width_ * 4, (bottom - top) * width_);
}

void ImageIOColourStrips::rowsStored(std::size_t rows)
{
    rows = std::min(rows, height_);
    if (!shared_) {
        for (; rowsDone_ < rows; ++rowsDone_) {
            colour_.convertRow(from_ + rowsDone_ * fromBytesPerRow_, to_ + rowsDone_ * width_ * 4, width_);
            if (converted_) converted_(to_ + rowsDone_ * width_ * 4, width_);
        }
        return;
    }
    const std::size_t ready = rows == height_ ? strips_ : rows / stripRows_;
    std::size_t more = 0;
    {
        const std::lock_guard lock(shared_->mutex);
        if (ready <= shared_->ready) return;
        shared_->ready = ready;
        // The reader keeps a core; a worker already there takes the new strips too.
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t wanted = std::min(cores - 1, ready - shared_->taken);
        more = wanted > shared_->workers ? wanted - shared_->workers : 0;
        shared_->workers += more;
    }
    const dispatch_queue_t queue = dispatch_get_global_queue(dispatch_get_current_priority(), 0);
    for (std::size_t i = 0; i < more; ++i)
        dispatch_async(queue, [shared = shared_] {
            std::unique_lock lock(shared->mutex);
            shared->convertReady(lock);
            --shared->workers;
        });
}

std::size_t ImageIOColourStrips::rowsConverted() const
{
    if (!shared_) return rowsDone_;
    const std::lock_guard lock(shared_->mutex);
    while (shared_->topDone < strips_ && shared_->done[shared_->topDone]) ++shared_->topDone;
    return std::min(height_, shared_->topDone * stripRows_);
}

void ImageIOColourStrips::finish()
{
    if (!shared_) return rowsStored(height_);
    std::unique_lock lock(shared_->mutex);
    shared_->ready = strips_;
    shared_->convertReady(lock);
    shared_->stripDone.wait(lock, [&] { return shared_->converted + shared_->skipped == strips_; });
}

void ImageIOColourStrips::abandon()
{
    if (!shared_) return;
    std::unique_lock lock(shared_->mutex);
    shared_->skipped += strips_ - shared_->taken;
    shared_->ready = shared_->taken = strips_;
    shared_->stripDone.wait(lock, [&] { return shared_->converted + shared_->skipped == strips_; });
}

}  // namespace tessel

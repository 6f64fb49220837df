// Shadows: Cairo has none, so a shape's shadow is the Gaussian blur of its alpha, tinted with
// the shadow colour. The blur runs in two separable passes over floats; a solid rectangle's (a
// canvas's, a panel's) is the product of the blur of one of its rows and of one of its columns.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "CGInternal.h"
#include "Dispatch/DispatchKeptPerThread.h"

namespace tessel {

namespace {

std::vector<float> gaussianKernel(double sigma)
{
    int radius = int(std::ceil(3 * sigma));
    std::vector<float> k(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += k[size_t(i + radius)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    for (float& v : k) v = float(v / sum);
    return k;
}

// Whether rows `a` and `b` hold the same values.
bool sameRow(const float* a, const float* b, int n)
{
    return std::equal(a, a + n, b);
}

// Eight windows side by side, from `first`: each sum adds its products in order, as the loop over
// one window does, but the eight no longer wait on one another.
void sumEightWindows(const float* src, int first, int radius, const std::vector<float>& k, float* dst)
{
    typedef float Four __attribute__((vector_size(16)));
    Four low = {}, high = {};
    for (int t = 0; t <= 2 * radius; ++t) {
        const float* from = src + (first - radius + t);
        const float weight = k[size_t(t)];
        Four a, b;
        std::memcpy(&a, from, sizeof a);
        std::memcpy(&b, from + 4, sizeof b);
        low += a * weight;
        high += b * weight;
    }
    std::memcpy(dst + first, &low, sizeof low);
    std::memcpy(dst + first + 4, &high, sizeof high);
}

// Rows [first, last) of one pass along the rows of a w x h float plane. A window whose values are
// all the same (the empty outside and the solid inside of a shape, most of a shadow) gives the sum
// the loop would give for it, kept from its first use, and nought where they are nought; a row
// equal to the one before (most rows across a box) gives that row's sums again: the same additions
// in the same order, so the same floats, without the loop.
void blurRows(const std::vector<float>& in, std::vector<float>& out, int w, const std::vector<float>& k, int first,
              int last)
{
    const int radius = int(k.size() / 2), n = w;
    std::vector<int> runEnd(static_cast<size_t>(n));
    float cachedValue = 0, cachedSum = 0;
    bool cached = false;
    for (int row = first; row < last; ++row) {
        const float* src = in.data() + size_t(row) * size_t(w);
        float* dst = out.data() + size_t(row) * size_t(w);
        if (row > first && sameRow(src, src - w, n)) {
            std::memcpy(dst, dst - w, size_t(n) * sizeof(float));
            continue;
        }
        // runEnd[i]: the last index of the run of equal values that i is in.
        for (int i = n - 1; i >= 0; --i)
            runEnd[size_t(i)] = i + 1 < n && src[i] == src[i + 1] ? runEnd[size_t(i + 1)] : i;
        // Whether the whole window around i lies in one run.
        auto inRun = [&](int i) {
            return i - radius >= 0 && i + radius < n && runEnd[size_t(i - radius)] >= i + radius;
        };
        for (int i = 0; i < n;) {
            // Eight windows that are not all in one run.
            if (i - radius >= 0 && i + 7 + radius < n && runEnd[size_t(i - radius)] < i + 7 + radius) {
                sumEightWindows(src, i, radius, k, dst);
                i += 8;
                continue;
            }
            const int lo = std::max(0, i - radius), hi = std::min(n - 1, i + radius);
            const float v = src[lo];
            if (inRun(i)) {
                if (!cached || cachedValue != v) {
                    float acc = 0;
                    for (int j = lo; j <= hi; ++j) acc += v * k[size_t(j - i + radius)];
                    cachedValue = v, cachedSum = acc, cached = true;
                }
                dst[i] = cachedSum;
            } else if (v == 0 && runEnd[size_t(lo)] >= hi) {
                dst[i] = 0;
            } else {
                float acc = 0;
                for (int j = lo; j <= hi; ++j) acc += src[j] * k[size_t(j - i + radius)];
                dst[i] = acc;
            }
            ++i;
        }
    }
}

// One pass along the rows, shared among a few threads where there are enough of them to pay for
// the threads (a window-sized shadow with a wide blur): each row is summed as one thread alone sums it.
// The helpers are plain threads, not the SDK's (Dispatch/DispatchShutdown.h): arithmetic on the
// caller's buffers that never waits, joined before the call returns, so no stop has anything to
// end in them and none outlives its caller.
void blurPass(const std::vector<float>& in, std::vector<float>& out, int w, int h, const std::vector<float>& k)
{
    constexpr double kWorkPerThread = 4e6;  // multiply-adds, about a millisecond
    constexpr unsigned kMostThreads = 4;
    const double work = double(h) * double(w) * double(k.size());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int parts =
        int(std::min({double(std::min(cores, kMostThreads)), std::floor(work / kWorkPerThread), double(h)}));
    if (parts <= 1) return blurRows(in, out, w, k, 0, h);
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(blurRows, std::cref(in), std::ref(out), w, std::cref(k), h * part / parts,
                             h * (part + 1) / parts);
    blurRows(in, out, w, k, 0, h / parts);
    for (std::thread& helper : helpers) helper.join();
}

// The w x h plane `in` turned on its diagonal into `out` (h x w), in tiles that stay in the cache.
void transpose(const std::vector<float>& in, std::vector<float>& out, int w, int h)
{
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < h; y0 += kTile)
        for (int x0 = 0; x0 < w; x0 += kTile)
            for (int y = y0; y < std::min(h, y0 + kTile); ++y)
                for (int x = x0; x < std::min(w, x0 + kTile); ++x)
                    out[size_t(x) * size_t(h) + size_t(y)] = in[size_t(y) * size_t(w) + size_t(x)];
}

// The separable blur of the w x h plane `a` in place, `spare` as large. The columns are blurred as
// the rows of the turned plane, which reads memory in order.
void blur(std::vector<float>& a, std::vector<float>& spare, int w, int h, double sigma)
{
    const std::vector<float> k = gaussianKernel(sigma);
    blurPass(a, spare, w, h, k);
    transpose(spare, a, w, h);
    blurPass(a, spare, h, w, k);
    transpose(spare, a, h, w);
}

// Where every alpha that is not nought lies, all of one value: a rectangle, [x0, x1) x [y0, y1).
struct SolidRectangle {
    int x0, x1, y0, y1;
    uint8_t value;
};

// The solid rectangle the w x h alpha plane holds, or nullopt for any other shape (and for none).
std::optional<SolidRectangle> solidRectangle(const std::vector<uint8_t>& alpha, int w, int h)
{
    auto row = [&](int y) { return alpha.data() + size_t(y) * size_t(w); };
    // A row all of its first value compares equal to itself one byte on.
    auto isClear = [&](int y) { return row(y)[0] == 0 && std::memcmp(row(y), row(y) + 1, size_t(w) - 1) == 0; };
    int y0 = 0;
    while (y0 < h && isClear(y0)) ++y0;
    if (y0 == h) return std::nullopt;
    const uint8_t* first = row(y0);
    int x0 = 0, x1 = w;
    while (first[x0] == 0) ++x0;
    while (first[x1 - 1] == 0) --x1;
    if (std::memcmp(first + x0, first + x0 + 1, size_t(x1 - x0 - 1)) != 0) return std::nullopt;
    int y1 = y0 + 1;
    while (y1 < h && std::memcmp(row(y1), first, size_t(w)) == 0) ++y1;
    for (int y = y1; y < h; ++y)
        if (!isClear(y)) return std::nullopt;
    return SolidRectangle{x0, x1, y0, y1, first[x0]};
}

// The blur by `k` (none when empty) of one line `n` long, `value` over [from, to) and nought
// elsewhere, as a pass of the plane's blur sums it.
std::vector<float> blurredLine(int n, int from, int to, float value, const std::vector<float>& k)
{
    std::vector<float> line(size_t(n), 0.0f), blurred(line.size());
    std::fill(line.begin() + from, line.begin() + to, value);
    if (k.empty()) return line;
    blurRows(line, blurred, n, k, 0, 1);
    return blurred;
}

// The shadow's pixels, each the colour at the strength `strength(x, y)` gives, into `dst` (cleared).
template <typename Strength>
void tint(uint8_t* dst, int dstStride, int w, int h, const CGRGBA& color, const Strength& strength)
{
    // Rounded half away from nought, as lround: the fraction of a float under 256 is exact.
    auto channel = [](float v) {
        const float level = std::clamp(v, 0.0f, 1.0f) * 255;
        const int whole = int(level);
        return uint8_t(level - float(whole) >= 0.5f ? whole + 1 : whole);
    };
    // Most of a shadow is a few values (nothing outside, the solid inside): each is tinted once.
    float tinted = 0;
    uint8_t pixel[4] = {0, 0, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float value = strength(x, y);
            if (value != tinted) {
                const float alpha = value * color.a;
                pixel[0] = color.b == 0 ? 0 : channel(color.b * alpha);
                pixel[1] = color.g == 0 ? 0 : channel(color.g * alpha);
                pixel[2] = color.r == 0 ? 0 : channel(color.r * alpha);
                pixel[3] = channel(alpha);
                tinted = value;
            }
            std::memcpy(dst + size_t(y) * size_t(dstStride) + size_t(x) * 4, pixel, 4);
        }
}

// The shadows blurred last on this thread, with what they were blurred from. A window drawn again
// around a layer that did not change blurs the same shape again: the same alpha, radius and colour
// give the same shadow, handed out again instead of blurred anew.
class RecentShadows {
public:
    struct Key {
        int width = 0, height = 0;
        double sigma = 0;
        CGRGBA color{};
        std::vector<uint8_t> alpha;

        bool operator==(const Key& o) const
        {
            return width == o.width && height == o.height && sigma == o.sigma && color.r == o.color.r &&
                   color.g == o.color.g && color.b == o.color.b && color.a == o.color.a && alpha == o.alpha;
        }
    };

    ~RecentShadows()
    {
        for (Entry& e : entries_) cairo_surface_destroy(e.shadow);
    }

    // A new reference to the shadow blurred from `key`, or null.
    cairo_surface_t* find(const Key& key) const
    {
        for (const Entry& e : entries_)
            if (e.key == key) return cairo_surface_reference(e.shadow);
        return nullptr;
    }

    void keep(Key key, cairo_surface_t* shadow)
    {
        const size_t bytes = key.alpha.size() + size_t(cairo_image_surface_get_stride(shadow)) *
                                                    size_t(cairo_image_surface_get_height(shadow));
        // One larger than the whole budget would only push out the others.
        if (bytes > kMostBytes) return;
        while (!entries_.empty() && (entries_.size() == kMostKept || bytes_ + bytes > kMostBytes)) {
            bytes_ -= entries_.front().bytes;
            cairo_surface_destroy(entries_.front().shadow);
            entries_.pop_front();
        }
        entries_.push_back({std::move(key), cairo_surface_reference(shadow), bytes});
        bytes_ += bytes;
    }

    size_t bytes() const { return bytes_; }

private:
    // A handful: the shadowed layers of one window, in a few megabytes, for every thread that
    // draws shadows keeps its own until it ends.
    static constexpr size_t kMostKept = 8;
    static constexpr size_t kMostBytes = size_t(4) << 20;

    struct Entry {
        Key key;
        cairo_surface_t* shadow;
        size_t bytes;
    };
    std::deque<Entry> entries_;
    size_t bytes_ = 0;
};

RecentShadows& recentShadows()
{
    return keptPerThread<RecentShadows>();
}

}  // namespace

size_t CGShadowCacheBytes()
{
    return recentShadows().bytes();
}

cairo_surface_t* CGCreateShadowSurface(cairo_surface_t* content, double sigma, const CGRGBA& color)
{
    cairo_surface_flush(content);
    int w = cairo_image_surface_get_width(content), h = cairo_image_surface_get_height(content);
    int srcStride = cairo_image_surface_get_stride(content);
    const uint8_t* src = cairo_image_surface_get_data(content);
    RecentShadows::Key key{w, h, sigma, color, std::vector<uint8_t>(size_t(w) * size_t(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            key.alpha[size_t(y) * size_t(w) + size_t(x)] = src[size_t(y) * size_t(srcStride) + size_t(x) * 4 + 3];
    RecentShadows& recent = recentShadows();
    if (cairo_surface_t* known = recent.find(key)) return known;
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(shadow);
    uint8_t* dst = cairo_image_surface_get_data(shadow);
    int dstStride = cairo_image_surface_get_stride(shadow);
    if (const auto solid = solidRectangle(key.alpha, w, h)) {
        const std::vector<float> k = sigma >= 0.1 ? gaussianKernel(sigma) : std::vector<float>();
        const std::vector<float> across = blurredLine(w, solid->x0, solid->x1, solid->value / 255.0f, k);
        const std::vector<float> down = blurredLine(h, solid->y0, solid->y1, 1.0f, k);
        tint(dst, dstStride, w, h, color, [&](int x, int y) { return across[size_t(x)] * down[size_t(y)]; });
    } else {
        std::vector<float> a(key.alpha.size()), spare(a.size());
        for (size_t i = 0; i < a.size(); ++i) a[i] = key.alpha[i] / 255.0f;
        if (sigma >= 0.1) blur(a, spare, w, h, sigma);
        tint(dst, dstStride, w, h, color, [&](int x, int y) { return a[size_t(y) * size_t(w) + size_t(x)]; });
    }
    cairo_surface_mark_dirty(shadow);
    recent.keep(std::move(key), shadow);
    return shadow;
}

}  // namespace tessel

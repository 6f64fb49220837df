// ImageIOOpenBench: a 48 MP (8000 x 6000) phone photo tagged Display P3 opened into RGBA, as the
// editor opens it (the file read, decoded, its colours turned into sRGB), beside its untagged twin.
// Fresh memory each open, as a real open has. The photos are made once in .cache/bench.
// scripts/bench-profiled-open.sh runs it beside libvips.
#include "ImageIO/ImageIOCodec.h"

#include "ImageIOBenchPhoto.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace tessel;

namespace {

constexpr std::size_t kWidth = 8000, kHeight = 6000;

ImageIOBenchPhotos g_photos;

void open(benchmark::State& state, const std::string* path)
{
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> pixels;
        std::string error;
        const bool read = ImageIODecodeFile(
            *path,
            [&](std::size_t width, std::size_t height) -> void* {
                pixels.reset(new std::uint8_t[width * height * 4]);
                return pixels.get();
            },
            &error);
        if (!read) {
            state.SkipWithError(("cannot open " + *path + ": " + error).c_str());
            return;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth * kHeight) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* cache = std::getenv("TESSEL_BENCH_DIR");
    const std::string dir = cache && *cache ? cache : std::string(TESSEL_SOURCE_DIR) + "/.cache/bench";
    g_photos = ImageIOMakeBenchPhotos(dir, kWidth, kHeight);
    if (g_photos.tagged.empty()) {
        std::fprintf(stderr, "ImageIOOpenBench: the photos cannot be made in %s\n", dir.c_str());
        return 1;
    }
    std::printf("%s (%.1f MB)\n", g_photos.tagged.c_str(), double(std::filesystem::file_size(g_photos.tagged)) / 1e6);
    benchmark::RegisterBenchmark("OpenJPEG/display-p3", open, &g_photos.tagged)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("OpenJPEG/untagged", open, &g_photos.untagged)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

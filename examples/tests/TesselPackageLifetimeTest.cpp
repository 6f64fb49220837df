// How hosts built against the installed package end when their habits differ from the page's: the
// editor kept in file-scope statics, a plugin left open when its loader ends, exit from a thread of
// the host's or from a block. Each ending runs in a process of its own, many times over.
#include "TesselPackageFixture.h"

#include "QopTestBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tessel {

using example_test::readFile;
using example_test::runManyTimes;
using example_test::TesselPackage;
namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's host runs several times slower; its reports find what the runs would.
constexpr int kRunsEach = 10;
#else
constexpr int kRunsEach = 30;
#endif

// The window, root controller, editor and delegate in file-scope statics, which exit destroys after
// everything the SDK made for itself: right after presenting and right after Done with the
// full-size replay under way, by a return from main and by exit, with and without QZShutdown.
TEST_F(TesselPackage, AHostKeepingTheEditorInStaticsExitsCleanly)
{
    const fs::path build = buildHosts();
    const fs::path photo = greyPhoto();
    std::vector<std::vector<std::string>> endings;
    for (const char* moment : {"before", "after-done"})
        for (const bool exitThere : {false, true})
            for (const bool shutdown : {false, true}) {
                std::vector<std::string> arguments;
                if (shutdown) arguments.push_back("--shutdown");
                if (exitThere) arguments.push_back("--exit");
                arguments.insert(arguments.end(), {moment, photo.string()});
                endings.push_back(arguments);
            }
    EXPECT_EQ(runManyTimes(build / "apart/static_host", endings, kRunsEach, dir_ / "roots", 60), "");
}

// A plugin holding its editor in its statics with Done pressed returns to its loader, which then
// exits, returns from main or unloads it: the plugin's own exit handler stops the SDK's work
// before the statics go.
TEST_F(TesselPackage, APluginLeftOpenEndsWithItsLoader)
{
    const fs::path build = buildHosts();
    const fs::path photo = greyPhoto();
    std::vector<std::vector<std::string>> endings;
    for (const char* ending : {"exit", "return", "dlclose"})
        endings.push_back({"--left-open", ending, (build / "libeditor_plugin.so").string(), photo.string()});
    example_test::Environment environment;
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer's exit check stops on a signal in a program whose instrumented code came in
    // through dlopen, and what a plugin left open holds is never freed on purpose.
    environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
#endif
    EXPECT_EQ(runManyTimes(build / "plugin_loader", endings, kRunsEach, dir_ / "roots", 60, environment), "");
}

// std::exit from a thread of the host's and from a block on a global queue, and std::quick_exit
// from such a block, while a block of the host's uses one of its statics for half a second: the
// stop waits for that block and not for the one that ends the process. A main thread waiting in
// the run loop meanwhile stays there, though the host would return 7 after it, so the exit's 0 is
// the status (and no second exit races the first to a crash). Each run ends well within
// the 30 s the stop would wait for a block that never ends (a run takes a second). Under a
// sanitizer on busy cores a run itself can take half a minute: the release run is the one timed.
TEST_F(TesselPackage, ExitFromAnotherThreadOrFromABlockExitsCleanly)
{
    const fs::path build = buildHosts();
    const fs::path photo = greyPhoto();
    std::vector<std::vector<std::string>> endings;
    for (const char* where : {"host-thread", "sdk-block", "quick-exit-block", "host-thread-main-returns"})
        endings.push_back({where, photo.string()});
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const double secondsEach = 120;
#else
    const double secondsEach = 25;
#endif
    EXPECT_EQ(runManyTimes(build / "apart/exit_elsewhere_host", endings, kRunsEach, dir_ / "roots", secondsEach), "");
}

// A host ended by std::exit or std::quick_exit from a thread of its own while the SDK writes its
// PNG: the process ends 0 with OUT whole (the earlier file, or the new one where the write won),
// and whatever partial file the cut write left goes with the host's next write into that folder,
// so that cut writes never pile up there.
TEST_F(TesselPackage, AWriteCutShortByExitLeavesNothingAfterTheNextWrite)
{
    const fs::path build = buildHosts();
    const fs::path host = build / "exit_writing_host";
    // Noise, so that the write's bytes (some 10 MB) take a while to go out.
    qop_test::TestBitmap noisy(1800, 1800);
    std::uint32_t state = 12345;
    for (size_t y = 0; y < noisy.height(); ++y)
        for (size_t x = 0; x < noisy.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noisy.at(x, y) = {std::uint8_t(state >> 24), std::uint8_t(state >> 16), std::uint8_t(state >> 8), 255};
        }
    const fs::path photo = dir_ / "noisy.png";
    ASSERT_NO_FATAL_FAILURE(writePNG(photo, noisy));
    const fs::path small = greyPhoto(), folder = dir_ / "out", out = folder / "edited.png";
    fs::create_directories(folder);
    ASSERT_EQ(runProgram(host.string(), {"write", photo.string(), (dir_ / "whole.png").string()}, sandbox()), 0)
        << output();
    const std::string earlier = readFile(small), whole = readFile(dir_ / "whole.png");

    int cut = 0;
    for (const char* ending : {"exit", "quick-exit"})
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::string(ending) + " " + std::to_string(round));
            fs::copy_file(small, out, fs::copy_options::overwrite_existing);
            ASSERT_EQ(runProgram(host.string(), {ending, photo.string(), out.string()}, sandbox()), 0) << output();
            const std::string written = readFile(out);
            EXPECT_TRUE(written == earlier || written == whole) << written.size() << " bytes";
            std::size_t names = 0;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                ++names;
                EXPECT_TRUE(entry.path() == out || entry.path().filename().string().rfind(".tessel.partial-", 0) == 0)
                    << entry.path();
            }
            EXPECT_LE(names, 2u);
            cut += names == 2;

            ASSERT_EQ(runProgram(host.string(), {"write", small.string(), out.string()}, sandbox()), 0) << output();
            std::vector<fs::path> left;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) left.push_back(entry.path());
            EXPECT_EQ(left, std::vector<fs::path>{out});
        }
    EXPECT_GT(cut, 0) << "no exit came while the partial file was being written";
}

// A word for /bin/sh: the path in single quotes.
std::string quoted(const fs::path& path)
{
    std::string word = "'";
    for (const char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// A plugin loaded, used for one edit, stopped as the page says and unloaded, over and over, on
// photos from icon size to a large one, with the allocator as a host has it: the stop releases what
// the SDK opened (the GL display and its driver's threads, the log file, the content store, the
// font caches) and the unload frees what the copy made for its life (registries, caches, shared
// objects, the GL record), so that after the last cycle threads and descriptors are as at cycle
// 10, the memory the allocator has handed out is within 8 MB of it and resident memory within
// 20 MB (the photo buffers given back do not swell every thread's allocator arena), and no cycle
// stalls. A sanitizer's build runs fewer cycles and checks for leaks at the loader's exit: what
// the unloaded copies lost is reported there.
TEST_F(TesselPackage, TheEditorLoadedUsedAndUnloadedTwoHundredTimesStaysFlat)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int cycles = 40;
    constexpr bool kAllocatorCounts = false;  // the sanitizer's own allocator answers for malloc
#else
    const int cycles = 200;
    constexpr bool kAllocatorCounts = true;
#endif
    // What system libraries that stay loaded keep of each load (some 16 KB), not what a copy of
    // the SDK lost (some 140 KB a load before it freed what it made).
    constexpr long kInUseSlackKilobytes = 8 * 1024;
    constexpr long kResidentSlackKilobytes = 20 * 1024;
    const fs::path build = buildHosts();
    const std::vector<int> sides = {64, 512, 2048};
    // The three sizes at once, each loader on a sandbox and an output of its own.
    std::string command;
    for (const int side : sides) {
        const std::string name = std::to_string(side);
        fs::create_directories(dir_ / ("root-" + name));
        command += "(TESSEL_SANDBOX_ROOT=" + quoted(dir_ / ("root-" + name)) + " " + quoted(build / "plugin_loader") +
                   " --cycles " + std::to_string(cycles) + " " + quoted(build / "libeditor_plugin.so") + " " +
                   quoted(greyPhoto(size_t(side), size_t(side))) + " " + quoted(dir_ / ("edited-" + name + ".png")) +
                   "; echo status $?) > " + quoted(dir_ / ("cycles-" + name + ".txt")) + " 2>&1 &\n";
    }
    example_test::Environment environment;
#if defined(__SANITIZE_ADDRESS__)
    // The suppressions the archive carries reach no program that loads it: the loader names them.
    environment.push_back({"LSAN_OPTIONS", "suppressions='" + (prefix_ / "share/tessel/lsan-suppressions.txt").string() + "'"});
#endif
    ASSERT_EQ(shell(command + "wait", environment), 0) << output();
    for (const int side : sides) {
        SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side));
        const std::string lines = example_test::readFile(dir_ / ("cycles-" + std::to_string(side) + ".txt"));
        EXPECT_NE(lines.find("\nstatus 0\n"), std::string::npos) << lines;
        struct Sample {
            long threads = -1, descriptors = -1, resident = -1, inUse = -1;
        };
        std::map<int, Sample> samples;
        std::istringstream stream(lines);
        for (std::string line; std::getline(stream, line);) {
            int cycle = 0;
            Sample sample;
            if (std::sscanf(line.c_str(), "cycle %d threads %ld descriptors %ld resident %ld in-use %ld", &cycle,
                            &sample.threads, &sample.descriptors, &sample.resident, &sample.inUse) == 5)
                samples[cycle] = sample;
        }
        ASSERT_TRUE(samples.count(10) && samples.count(cycles)) << lines;
        const Sample& tenth = samples[10];
        const Sample& last = samples[cycles];
        EXPECT_LE(last.threads, tenth.threads) << lines;
        EXPECT_LE(last.descriptors, tenth.descriptors) << lines;
        if (kAllocatorCounts) {
            EXPECT_LE(last.inUse - tenth.inUse, kInUseSlackKilobytes) << "KB in use\n" << lines;
            EXPECT_LE(last.resident - tenth.resident, kResidentSlackKilobytes) << "KB resident\n" << lines;
            std::printf("%d x %d: after cycle %d, %+ld KB resident and %+ld KB in use against cycle 10\n", side,
                        side, cycles, last.resident - tenth.resident, last.inUse - tenth.inUse);
        }
    }
}

}  // namespace

}  // namespace tessel

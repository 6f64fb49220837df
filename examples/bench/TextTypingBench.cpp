// TextTypingBench: how long typing takes in the text tool as the text grows. The editor on a
// generated photo, the Text tool opened by a script as a person opens it, then a text of N
// characters typed through the script runner (one key a frame, each key laid out and drawn as the
// window would), for N = 1000, 2000 and 4000; then single keys at the end of the 4000-character
// text; then Apply (its tap until the editor has settled: the screen draws the text on the main
// thread; and the longest the main thread was blocked meanwhile) and Done (its tap until the photo
// is handed over: the text drawn at full size). Seconds for each text and the ratio of 4000 to
// 1000 (linear typing makes it about 4), the median milliseconds of a key at the end, and Apply
// and Done for each length with their ratios of 4000 to 1000, the typing and the full-size draw
// also in CPU time. Then, for four kinds of text (prose, one short word repeated, letters with no
// space, Chinese), the cost of a key typed at 2000 to 4000 characters and of single keys at the end
// of 4000: what a key costs must not depend on what the text is. Not a test: nothing here passes or
// fails on time.
//
//   TextTypingBench [--keys N]
#include "TesselEditorHost.h"
#include "TesselEditorScript.h"

#include "TesselSDK/shell/QZPhotoEditorSession.h"
#include "TesselSDKImaging/QZOpenGLManager.h"

#include "CoreGraphics/CGImage.h"
#include "Foundation/PlatformSettings.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchRunLoop.h"
#include "GLES/EAGLContext.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tessel;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds of the calling thread, or of the whole process: on a machine other work shares, they
// move less than the time on the wall.
double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The longest the main thread keeps a block posted to it waiting while the watch runs: a block is
// posted, its wait timed when it runs, the next posted at once. A turn of the run loop, or work
// done outside one (a scripted tap delivered in place), shows as one long wait.
class MainThreadWatch {
public:
    MainThreadWatch()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              while (!stopping_) {
                  const Clock::time_point posted = Clock::now();
                  ran_ = false;
                  dispatch_async(dispatch_get_main_queue(), [this, posted] {
                      const double waited = secondsSince(posted);
                      std::lock_guard<std::mutex> guard(mutex_);
                      longest_ = std::max(longest_, waited);
                      ran_ = true;
                      changed_.notify_all();
                  });
                  changed_.wait(lock, [this] { return ran_ || stopping_; });
              }
          })
    {
    }
    // Turns the run loop until the last block posted has run, so its wait counts too.
    double stop()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        thread_.join();
        DispatchRunLoop::runUntil(
            [this] {
                std::lock_guard<std::mutex> guard(mutex_);
                return ran_;
            },
            600.0);
        std::lock_guard<std::mutex> guard(mutex_);
        return longest_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ran_ = true, stopping_ = false;
    double longest_ = 0;
    std::thread thread_;
};

std::shared_ptr<UIImage> generatedPhoto()
{
    constexpr std::size_t width = 1024, height = 768;
    std::vector<std::uint8_t> pixels(width * height * 4);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(y * width + x) * 4];
            p[0] = std::uint8_t(40 + x * 150 / width);
            p[1] = std::uint8_t(60 + y * 120 / height);
            p[2] = 120;
            p[3] = 255;
        }
    CGImageRef image = CGImageCreateWithRGBABytes(width, height, width * 4, pixels.data());
    std::shared_ptr<UIImage> photo = UIImage::imageWithCGImage(image);
    CGImageRelease(image);
    return photo;
}

// Words of one to nine letters and a space: a text of `length` characters the box grows with.
std::string textOf(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        text.append(1 + i % 9, char('a' + i % 26));
        text.push_back(' ');
    }
    text.resize(length);
    if (text.back() == ' ') text.back() = 'x';  // the script's line would lose no blank, but a key shows
    return text;
}

const std::vector<std::string> kOpenText = {
    "wait 1", "drag 310,510 10,510 1.0", "wait 1", "drag 310,510 10,510 1.0", "wait 1", "tap Text", "wait 1"};

// The kinds of text a key's cost must not depend on: each a pattern repeated, `length` characters
// (code points) of it from `from` on, so that keys typed after a text go on with its pattern.
struct TextKind {
    const char* name;
    std::vector<std::string> pattern;  // one character each
};

std::vector<std::string> charactersOf(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

const TextKind kTextKinds[] = {
    {"prose", charactersOf("the quick brown fox jumps over the lazy dog ")},
    {"one word repeated", charactersOf("Tessel ")},
    {"no spaces", charactersOf("abcdefghijklmnopqrstuvwxyz")},
    {"Chinese", charactersOf("我们今天在公园里拍了很多照片")},
};

std::string textOfKind(const TextKind& kind, std::size_t from, std::size_t length)
{
    std::string text;
    for (std::size_t i = from; i < from + length; ++i) text += kind.pattern[i % kind.pattern.size()];
    return text;
}

// What a key costs at the end of a long text of one kind: the wall time and the main thread's CPU
// of a key typed at 2000 to 4000 characters (the second half of the text typed in one line), and
// the median of single keys typed at the end of 4000, each a line of its own.
struct KeyCost {
    double secondHalfMilliseconds = -1, secondHalfCpuMilliseconds = -1, endKeyMilliseconds = -1;
};

KeyCost keyCostOfKind(const std::shared_ptr<UIImage>& photo, const TextKind& kind, int keys)
{
    KeyCost cost;
    std::string error;
    auto host = tessel_editor::EditorHost::open(photo, &error);
    if (!host) {
        std::fprintf(stderr, "TextTypingBench: %s\n", error.c_str());
        return cost;
    }
    {
        tessel_editor::ScriptRunner runner(*host, std::filesystem::temp_directory_path().string());
        using Status = tessel_editor::ScriptResult::Status;
        // A script's line keeps no blank at either end: the halves start and end on characters.
        auto typeLine = [&](std::size_t from, std::size_t length) {
            std::string text = textOfKind(kind, from, length);
            return runner.run({"type " + text}).status == Status::Ended;
        };
        if (runner.run(kOpenText).status != Status::Ended || !typeLine(0, 2000)) {
            std::fprintf(stderr, "TextTypingBench: the Text tool did not open or take %s\n", kind.name);
            host->close();
            return cost;
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (!typeLine(2000, 2000)) {
            host->close();
            return cost;
        }
        cost.secondHalfMilliseconds = secondsSince(start) * 1000 / 2000;
        cost.secondHalfCpuMilliseconds = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) * 1000 / 2000;
        std::vector<double> each;
        for (int key = 0; key < keys; ++key) {
            std::string next = kind.pattern[std::size_t(4000 + key) % kind.pattern.size()];
            if (next == " ") next = kind.pattern[0];
            const Clock::time_point keyStart = Clock::now();
            runner.run({"type " + next});
            each.push_back(secondsSince(keyStart) * 1000);
        }
        cost.endKeyMilliseconds = median(each);
    }
    host->close();
    return cost;
}

struct Typed {
    double seconds = -1;
    std::vector<double> keyMilliseconds;
    double cpuSeconds = -1;  // of the main thread
    double applySeconds = -1, applyBlockSeconds = -1, doneSeconds = -1, doneCpuSeconds = -1;
};

// A fresh editor with the Text tool open: the text typed, then `keys` single keys at its end, then
// Apply and Done.
Typed typeInTextTool(const std::shared_ptr<UIImage>& photo, std::size_t length, int keys)
{
    Typed typed;
    std::string error;
    auto host = tessel_editor::EditorHost::open(photo, &error);
    if (!host) {
        std::fprintf(stderr, "TextTypingBench: %s\n", error.c_str());
        return typed;
    }
    {
        tessel_editor::ScriptRunner runner(*host, std::filesystem::temp_directory_path().string());
        using Status = tessel_editor::ScriptResult::Status;
        if (runner.run(kOpenText).status != Status::Ended) {
            std::fprintf(stderr, "TextTypingBench: the Text tool did not open\n");
            host->close();
            return typed;
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const tessel_editor::ScriptResult result = runner.run({"type " + textOf(length)});
        if (result.status != Status::Ended) {
            std::fprintf(stderr, "TextTypingBench: %s\n", result.message.c_str());
            host->close();
            return typed;
        }
        typed.seconds = secondsSince(start);
        typed.cpuSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        for (int key = 0; key < keys; ++key) {
            const Clock::time_point keyStart = Clock::now();
            runner.run({"type W"});
            typed.keyMilliseconds.push_back(secondsSince(keyStart) * 1000);
        }
        runner.run({"wait 1"});
        const Clock::time_point applyStart = Clock::now();
        MainThreadWatch watch;
        const Status applied = runner.run({"tap Apply"}).status;
        typed.applySeconds = secondsSince(applyStart);
        typed.applyBlockSeconds = watch.stop();
        if (applied != Status::Ended) {
            std::fprintf(stderr, "TextTypingBench: Apply did not end\n");
            host->close();
            return typed;
        }
        runner.run({"wait 1"});
        const Clock::time_point doneStart = Clock::now();
        // The photo is handed over once the full-size render ends, a few frames after the tap.
        tessel_editor::ScriptResult done = runner.run({"tap Done"});
        for (int frame = 0; done.status == Status::Ended && frame < 6000; ++frame) done = runner.run({"wait 0.01"});
        tessel_editor::EditorHost::settle();
        if (done.status != Status::Finished || !host->result()) {
            std::fprintf(stderr, "TextTypingBench: Done did not hand the photo over (status %d, %s): %s\n",
                         int(done.status), host->result() ? "a photo" : "no photo", done.message.c_str());
            host->close();
            return typed;
        }
        (void)doneStart;
        // The closed session replayed at full size: the text processor draws the text there.
        const auto context = host->editor()->session()->createContextWithImage(photo);
        if (!context) {
            std::fprintf(stderr, "TextTypingBench: no context to replay the session in\n");
            host->close();
            return typed;
        }
        bool delivered = false;
        const Clock::time_point drawStart = Clock::now();
        const double drawCpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        context->render([&](std::shared_ptr<UIImage>) { delivered = true; });
        tessel_editor::EditorHost::settle();
        if (!delivered && !DispatchRunLoop::runUntil([&] { return delivered; }, 600.0)) {
            std::fprintf(stderr, "TextTypingBench: the full-size replay did not end\n");
            host->close();
            return typed;
        }
        typed.doneSeconds = secondsSince(drawStart);
        typed.doneCpuSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - drawCpuStart;
    }
    host->close();
    return typed;
}

}  // namespace

int main(int argc, char** argv)
{
    int keys = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            keys = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: TextTypingBench [--keys N]\n");
            return 2;
        }
    }
    PlatformSettings::setMainBundlePath(std::filesystem::path(argv[0]).parent_path().string());
    tessel_editor::configureDevice(tessel_editor::Device::Phone);
    if (QZOpenGLManager::sharedOpenGLManager()->setupFailed()) {
        std::fprintf(stderr, "TextTypingBench: no GL context: %s\n", EAGLContext::creationFailureReason().c_str());
        return 1;
    }
    const std::shared_ptr<UIImage> photo = generatedPhoto();
    std::printf("TextTypingBench: a text typed into the text tool, one key a frame\n\n");
    double seconds[3] = {0, 0, 0}, cpu[3] = {0, 0, 0}, apply[3] = {0, 0, 0}, applyBlock[3] = {0, 0, 0},
           done[3] = {0, 0, 0}, doneCpu[3] = {0, 0, 0};
    const std::size_t lengths[3] = {1000, 2000, 4000};
    std::vector<double> endKeys;
    for (int i = 0; i < 3; ++i) {
        const Typed typed = typeInTextTool(photo, lengths[i], i == 2 ? keys : 0);
        if (typed.seconds < 0 || typed.applySeconds < 0 || typed.doneSeconds < 0) return 1;
        seconds[i] = typed.seconds;
        cpu[i] = typed.cpuSeconds;
        doneCpu[i] = typed.doneCpuSeconds;
        apply[i] = typed.applySeconds;
        applyBlock[i] = typed.applyBlockSeconds;
        done[i] = typed.doneSeconds;
        endKeys = typed.keyMilliseconds;
        const std::string n = std::to_string(lengths[i]);
        std::printf("%-44s%10.2f s\n", ("typing " + n + " characters").c_str(), seconds[i]);
        std::printf("%-44s%10.2f s\n", "  its main thread's CPU time", cpu[i]);
        std::printf("%-44s%10.1f ms\n", ("  Apply of " + n + " (tap to settled)").c_str(), apply[i] * 1000);
        std::printf("%-44s%10.1f ms\n", ("  Apply of " + n + " (main thread blocked)").c_str(), applyBlock[i] * 1000);
        std::printf("%-44s%10.1f ms\n", ("  full-size draw of " + n + " (a replay)").c_str(), done[i] * 1000);
        std::printf("%-44s%10.1f ms\n", "  its CPU time (all threads)", doneCpu[i] * 1000);
    }
    std::printf("%-44s%10.2f   (target at most 4)\n", "4000 characters over 1000", seconds[2] / seconds[0]);
    std::printf("%-44s%10.2f\n", "  in main-thread CPU time", cpu[2] / cpu[0]);
    std::printf("%-44s%10.2f ms (target under 5; median of %d)\n", "a key at the end of 4000 characters",
                median(endKeys), keys);
    std::printf("%-44s%10.1f ms (target at most 100)\n", "Apply of 4000 characters, main thread blocked",
                applyBlock[2] * 1000);
    std::printf("%-44s%10.2f\n", "Apply, 4000 characters over 1000", apply[2] / apply[0]);
    std::printf("%-44s%10.2f   (target at most 4.5)\n", "full-size draw, 4000 characters over 1000", done[2] / done[0]);
    std::printf("%-44s%10.2f\n", "  in CPU time", doneCpu[2] / doneCpu[0]);
    std::printf("\nA key by kind of text (target at most 1 ms each)   at 2000-4000    its CPU   at the end of 4000\n");
    for (const TextKind& kind : kTextKinds) {
        const KeyCost cost = keyCostOfKind(photo, kind, keys);
        if (cost.endKeyMilliseconds < 0) return 1;
        std::printf("  %-44s%9.3f ms %9.3f ms %9.3f ms\n", kind.name, cost.secondHalfMilliseconds,
                    cost.secondHalfCpuMilliseconds, cost.endKeyMilliseconds);
    }
    std::printf("\nMachine: %u CPUs\n", std::thread::hardware_concurrency());
    return 0;
}

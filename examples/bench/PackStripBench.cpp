// PackStripBench [COUNT...]: the editor's peak memory and the seconds until its effects tool is on
// the screen and done, on a root whose store lists COUNT one-effect packs (100, 2,000 and 20,000 by
// default), each with its thumbnails on the device. tessel_editor runs as a person runs it
// (--tool effects and a script that expects "Original" and taps Done); this program fills each
// root's store in a child of its own first (one root per process). A program that prints a table,
// not a test.
#include "Foundation/PlatformSettings.h"
#include "ImageIO/ImageIOCodec.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackClass.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/store/QZContentUpdateDocuments.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "testing/ProgramSpawn.h"
#include "testing/ZipBuilder.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tessel;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The child's work: COUNT one-effect packs in the root's store, and their thumbnail archives.
int fill(const std::string& root, int count)
{
    // Set before the shared manager is made, so the store it opens lies under this root; one root
    // per process is why the fill runs in a child.
    PlatformSettings::setSandboxRoot(root);
    TesselSDKRemoteRegisterClasses();
    auto manager = QZTesselContentManager::sharedManager();
    auto context = manager->contentPackManagedObjectContext();
    // Finds the class that makes effect packs: the QZContentPack class maps the pack type to a
    // target, and that target's class object creates instances. Any missing link ends the child
    // with status 1.
    auto base = std::dynamic_pointer_cast<const QZContentPackClass>(QZManagedObjectClass::classNamed("QZContentPack"));
    auto target = base ? base->targetClassForPackType("effect") : nullptr;
    auto effectClass = target ? QZManagedObjectClass::classObjectOf(*target) : nullptr;
    if (!effectClass) return 1;
    const fs::path archive = fs::path(root) / "thumbnails.zip";
    // One archive holding only status.json is written once and then copied as every pack's
    // thumbnail archive.
    if (!ZipBuilder().addStored("status.json", R"({"status": "OK"})").writeTo(archive.string())) return 1;
    for (int i = 0; i < count; ++i) {
        const std::string identifier = "bench" + std::to_string(i);
        // Pack i gets identifier benchI, index i and one item, benchI_warm, with one contrast
        // processor; for i = 7 that gives bench7 and bench7_warm.
        Value document = Value::fromJSON(
            R"({"identifier": ")" + identifier + R"(", "packType": "effect", "displayName": "Pack )" +
            std::to_string(i) + R"(", "displayDescription": "One effect", "codeName": ")" + identifier +
            R"(", "assetVersion": "1", "requiresDownload": false, "packVersion": "1.0", "index": )" +
            std::to_string(i) + R"(, "items": [{"identifier": ")" + identifier +
            R"(_warm", "displayName": "Warm", "processors": [{"name": "contrast", "parameters": {"value": 1.1}}]}]})");
        // Made as the update makes a new pack, with no look-up of one to update.
        auto pack = std::dynamic_pointer_cast<QZContentPack>(effectClass->createInManagedObjectContext(*context));
        if (!pack) return 1;
        pack->updateWithDictionary(QZFormattedEffectPack(std::move(document)));
        // Saves after packs 499, 999 and so on, so at most 500 new packs are pending at each save;
        // the last partial batch is saved after the loop.
        if (i % 500 == 499) manager->synchronize();
        const auto path =
            QZContentPackResourceProvider::archivePathForPack(identifier, QZContentPackResourceProviderTypeThumbnail);
        // A pack with no thumbnail archive path fails the whole fill.
        if (!path) return 1;
        fs::create_directories(fs::path(*path).parent_path());
        // Overwriting lets a fill rerun on a root that already has the archive, where a plain copy
        // would throw.
        fs::copy_file(archive, *path, fs::copy_options::overwrite_existing);
    }
    manager->synchronize();
    QZTesselContentManager::resetSharedManagerForTesting();
    return 0;
}

// What one spawned program did. status stays -1 when the spawn failed or the program did not exit
// normally; peakKilobytes is ru_maxrss, which Linux gives in kilobytes.
struct Run {
    int status = -1;
    double seconds = 0;
    long peakKilobytes = 0;
};

Run run(const std::string& path, const std::vector<std::string>& arguments, const std::string& logs)
{
    // Each program's output goes to LOGS.out and LOGS.err, for example ROOT-editor.err for the
    // editor.
    tessel_testing::ProgramSpawn spawn{path, arguments};
    spawn.stdoutFile = logs + ".out";
    spawn.stderrFile = logs + ".err";
    Run result;
    const auto start = Clock::now();
    const pid_t pid = tessel_testing::spawnProgram(spawn);
    if (pid < 0) return result;
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills in its own resource usage, so the peak is the child's alone.
    // A child killed by a signal leaves status at -1.
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program reruns itself as --fill ROOT COUNT to fill each store in a child process; this
    // branch is that child.
    if (argc == 4 && std::string(argv[1]) == "--fill") return fill(argv[2], std::atoi(argv[3]));
    std::vector<int> counts;
    // atoi gives 0 for text that is not a number, which the check below rejects.
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100, 2000, 20000};
    for (int count : counts)
        if (count <= 0) {
            std::fprintf(stderr, "usage: PackStripBench [COUNT...]\n");
            return 2;
        }

    char pattern[] = "/tmp/pack_strip_bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path work = pattern;
    const std::string photo = (work / "photo.png").string();
    // A flat 640 x 480 photo in which every byte is 180, alpha included.
    std::vector<unsigned char> pixels(640 * 480 * 4, 180);
    std::string error;
    if (!ImageIOWritePNGFile(photo, pixels.data(), 640, 480, &error)) {
        std::fprintf(stderr, "PackStripBench: %s\n", error.c_str());
        return 1;
    }
    const std::string script = (work / "script.txt").string();
    // The script expects the label Original and then taps Done, so the editor exits once its
    // effects tool is on the screen.
    std::ofstream(script) << "expect Original\ntap Done\n";
    // The program's own path, so it can spawn itself for the fills.
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    std::printf("%8s %14s %12s %10s\n", "packs", "fill (s)", "editor (s)", "peak (MB)");
    for (int count : counts) {
        const std::string root = (work / ("root" + std::to_string(count))).string();
        const auto filling = Clock::now();
        const Run filled = run(self, {"--fill", root, std::to_string(count)}, root + "-fill");
        const double fillSeconds = std::chrono::duration<double>(Clock::now() - filling).count();
        if (filled.status != 0) {
            std::fprintf(stderr, "PackStripBench: the store of %d packs could not be filled\n", count);
            return 1;
        }
        // The editor runs headless on the filled root. --output names the file Done writes, so
        // nothing is made beside the photo.
        const Run editor = run(TESSEL_EDITOR_PATH,
                               {"--headless", "--tool", "effects", "--script", script, "--content-root", root,
                                "--output", (work / "out.png").string(), photo},
                               root + "-editor");
        // Dividing the peak in kilobytes by 1024 prints megabytes. A failed editor still prints
        // its row, with a pointer to its error log.
        std::printf("%8d %14.2f %12.2f %10.0f%s\n", count, fillSeconds, editor.seconds, editor.peakKilobytes / 1024.0,
                    editor.status == 0 ? "" : "  (the editor failed: see the -editor.err file)");
        std::fflush(stdout);
    }
    // Setting PACK_STRIP_BENCH_KEEP keeps the work folder, with its roots and logs, and prints
    // where it is.
    if (std::getenv("PACK_STRIP_BENCH_KEEP"))
        std::printf("kept in %s\n", work.c_str());
    else
        fs::remove_all(work);
    return 0;
}

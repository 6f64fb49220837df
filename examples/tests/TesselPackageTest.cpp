// The installed package as a developer outside the tree uses it: the build installed into a fresh
// prefix, examples/embed copied elsewhere and built there against the CMake package alone, its
// host editing a mid-grey photo through a script (beside its copied bundle, then from the prefix's
// bin/ with no bundle beside it, then pointed at a bundle that is nowhere), the version check, and
// a host built with nothing but the pkg-config line.
#include "QopTestBitmap.h"
#include "TesselPackageFixture.h"

#include "ImageIO/ImageIOCodec.h"
#include "testing/TesselFixtureServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
using example_test::readFile;
using example_test::runManyTimes;
using example_test::TesselPackage;
namespace fs = std::filesystem;

namespace {

double meanLevel(const TestBitmap& bitmap)
{
    double sum = 0;
    for (size_t y = 0; y < bitmap.height(); ++y)
        for (size_t x = 0; x < bitmap.width(); ++x) {
            const auto& pixel = bitmap.at(x, y);
            sum += pixel.r + pixel.g + pixel.b;
        }
    return sum / (3.0 * bitmap.width() * bitmap.height());
}

// Files of the tree that hold `text`; with `textOnly`, files with a NUL byte are passed over as
// binary (as grep -I does).
std::vector<std::string> filesHolding(const fs::path& tree, const std::string& text, bool textOnly)
{
    std::vector<std::string> holding;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        if (!entry.is_regular_file()) continue;
        const std::string contents = readFile(entry.path());
        if ((!textOnly || contents.find('\0') == std::string::npos) && contents.find(text) != std::string::npos)
            holding.push_back(entry.path().string());
    }
    return holding;
}

// A busy loop on every core while it lives, ended by its own process ids.
class BusyCores {
public:
    BusyCores()
    {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            const pid_t child = fork();
            if (child == 0) {
                // Spins until killed; the atomic keeps the loop from being optimised away.
                std::atomic<unsigned long> spins{0};
                for (;;) spins.fetch_add(1, std::memory_order_relaxed);
            }
            if (child > 0) children_.push_back(child);
        }
    }
    ~BusyCores()
    {
        for (pid_t child : children_) kill(child, SIGKILL);
        for (pid_t child : children_) waitpid(child, nullptr, 0);
    }

private:
    std::vector<pid_t> children_;
};

TEST_F(TesselPackage, AHostBuiltOutsideTheTreeAgainstTheCMakePackageEdits)
{
    for (const char* file :
         {"lib/cmake/Tessel/TesselConfig.cmake", "lib/cmake/Tessel/TesselConfigVersion.cmake",
          "lib/pkgconfig/tessel.pc", "lib/libTesselSDK.a", "lib/libQopLite.a", "lib/libTesselScript.a",
          "include/tessel/TesselSDK/TesselSDK.h", "share/tessel/TesselSDKResources.bundle/TesselSDKPlugins.plist",
          "share/tessel/TesselSDKResources.bundle/Impact.ttf", "share/doc/tessel/Impact.ttf.LICENSE"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    for (const char* folder : {"include/Foundation", "include/UIKit", "include/Dispatch", "include/tessel/tests"})
        EXPECT_FALSE(fs::exists(prefix_ / folder)) << folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix_))
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
    EXPECT_EQ(filesHolding(prefix_, TESSEL_SOURCE_DIR, true), std::vector<std::string>{});
    // Nor the data folder the build was configured to install to: the bundle is found from the
    // prefix a host is built against, wherever that is.
    EXPECT_EQ(filesHolding(prefix_ / "lib", TESSEL_CONFIGURED_DATADIR, false), std::vector<std::string>{});

    // The example, copied out of the tree, configured with nothing but the prefix.
    const fs::path source = dir_ / "src", build = dir_ / "b";
    fs::copy(fs::path(TESSEL_SOURCE_DIR) / "examples/embed", source, fs::copy_options::recursive);
    ASSERT_EQ(
        runProgram(TESSEL_CMAKE, {"-S", source.string(), "-B", build.string(), "-G", TESSEL_CMAKE_GENERATOR,
                                  "-DCMAKE_C_COMPILER=" TESSEL_C_COMPILER, "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER,
                                  "-DCMAKE_PREFIX_PATH=" + prefix_.string()}),
        0)
        << output();
    ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--build", build.string()}), 0) << output();
    EXPECT_EQ(readFile(build / "compile_commands.json").find(TESSEL_SOURCE_DIR), std::string::npos);

    // A mid-grey photo, brightened by the README's adjust script as written: its screenshot lines
    // are skipped, said once.
    TestBitmap grey(300, 200);
    for (size_t y = 0; y < grey.height(); ++y)
        for (size_t x = 0; x < grey.width(); ++x) grey.at(x, y) = {128, 128, 128, 255};
    const fs::path photo = dir_ / "photo.png";
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(photo.string(), grey.data(), grey.width(), grey.height(), &error)) << error;
    const fs::path adjust = fs::path(TESSEL_SOURCE_DIR) / "examples/scripts/adjust.txt";
    const std::string skipped = "embed_host: the script's screenshot lines are skipped: it takes no screenshots\n";

    // Beside its copied bundle, then from the prefix's bin/ with no bundle beside it.
    fs::create_directories(prefix_ / "bin");
    fs::copy_file(build / "embed_host", prefix_ / "bin/embed_host");
    for (const fs::path& host : {build / "embed_host", prefix_ / "bin/embed_host"}) {
        SCOPED_TRACE(host.string());
        const fs::path out = dir_ / "out.png";
        fs::remove(out);
        ASSERT_EQ(runProgram(host.string(), {"--script", adjust.string(), photo.string(), out.string()},
                             {{"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()}}),
                  0)
            << output();
        const std::size_t told = output().find(skipped);
        EXPECT_NE(told, std::string::npos) << output();
        EXPECT_EQ(output().find(skipped, told + 1), std::string::npos) << "said more than once: " << output();
        TestBitmap edited;
        ASSERT_TRUE(qop_test::readImageFile(out.string(), &edited, &error)) << error;
        EXPECT_EQ(edited.width(), grey.width());
        EXPECT_EQ(edited.height(), grey.height());
        EXPECT_GE(meanLevel(edited), meanLevel(grey) + 20);
    }

    // A bundle named where there is none: the host is told where it was looked for, in one line and
    // nothing else (the SDK's own line is in the log).
    const std::string nowhere = (dir_ / "nowhere").string();
    EXPECT_EQ(runProgram((prefix_ / "bin/embed_host").string(),
                         {"--script", adjust.string(), photo.string(), (dir_ / "none.png").string()},
                         {{"TESSEL_RESOURCES_BUNDLE", nowhere},
                          {"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()},
                          {"TESSEL_LOG", ""}}),
              1)
        << output();
    EXPECT_EQ(output(), "embed_host: TesselSDKResources.bundle not found; looked in: " + nowhere + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));

    // Its usage on stdout with 0 when asked for, on stderr with 2 for a bad command line.
    const std::string installed = (prefix_ / "bin/embed_host").string();
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "\"$0\" --help 2>/dev/null", installed}), 0) << output();
    EXPECT_EQ(output().rfind("usage: embed_host ", 0), 0u) << output();
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "\"$0\" one 2>&1 >/dev/null", installed}), 2) << output();
    EXPECT_EQ(output().rfind("usage: embed_host ", 0), 0u) << output();
}

// Programs built into one folder each copy the bundle beside them after their build, the copies
// running at once under a parallel build: each build ends with one whole bundle there.
TEST_F(TesselPackage, ProgramsBuiltIntoOneFolderShareOneWholeCopyOfTheBundle)
{
    const fs::path source = dir_ / "many", build = dir_ / "many-build";
    fs::create_directories(source);
    std::ofstream(source / "main.cpp") << "int main() { return 0; }\n";
    std::ofstream lists(source / "CMakeLists.txt");
    lists << "cmake_minimum_required(VERSION 3.25)\nproject(Many LANGUAGES CXX)\n"
             "find_package(Tessel REQUIRED COMPONENTS QopLite)\n"
             "foreach(n RANGE 1 8)\n  add_executable(program${n} main.cpp)\n"
             "  tessel_copy_resources_bundle(program${n})\nendforeach()\n";
    lists.close();
    ASSERT_EQ(runProgram(TESSEL_CMAKE, {"-S", source.string(), "-B", build.string(), "-G", TESSEL_CMAKE_GENERATOR,
                                        "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER,
                                        "-DCMAKE_PREFIX_PATH=" + prefix_.string()}),
              0)
        << output();
    auto filesIn = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> installed = filesIn(prefix_ / "share/tessel/TesselSDKResources.bundle");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--build", build.string(), "--clean-first", "-j", "8"}), 0) << output();
        EXPECT_EQ(filesIn(build / "TesselSDKResources.bundle"), installed);
        // Nothing but the programs and their bundle beside them: the copies' lock is the build's.
        EXPECT_FALSE(fs::exists(build / "TesselSDKResources.bundle.lock"));
    }
}

TEST_F(TesselPackage, TheVersionIsCheckedAsSameMajorVersion)
{
    for (const auto& [version, status] : {std::pair{"3.3", 0}, std::pair{"3.3.11", 0}, std::pair{"4", 1}}) {
        SCOPED_TRACE(version);
        const fs::path source = dir_ / version;
        fs::create_directories(source);
        std::ofstream(source / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES C CXX)\n"
                                                 << "find_package(Tessel " << version << " REQUIRED)\n";
        EXPECT_EQ(runProgram(TESSEL_CMAKE, {"-S", source.string(), "-B", (source / "b").string(), "-G",
                                            TESSEL_CMAKE_GENERATOR, "-DCMAKE_PREFIX_PATH=" + prefix_.string()}),
                  status)
            << output();
    }
}

// A host built with nothing but the pkg-config line tests the version with #if, and finds the
// bundle of the prefix it was built against, with nothing set, run from anywhere; so it does once the prefix has moved and the host
// is built against it there (PKG_CONFIG_PATH written with a slash at its end, as people do).
TEST_F(TesselPackage, AHostBuiltWithThePkgConfigLineFindsThePrefixsBundle)
{
    fs::create_directories(dir_ / "host");
    std::ofstream(dir_ / "host/host.cpp")
        << "#include \"TesselSDK/TesselSDK.h\"\n#include \"Foundation/NSBundle.h\"\n#include <cstdio>\n"
           "#if !defined(TESSEL_VERSION_NUMBER) || TESSEL_VERSION_NUMBER < 30300 || TESSEL_VERSION_MAJOR != 3\n"
           "#error the version macros\n"
           "#endif\n"
           "int main() {\n"
           "    std::printf(\"%s %s\\n\", TESSEL_VERSION_STRING, tessel::QZPhotoEditorController::versionString().c_str());\n"
           "    auto bundle = tessel::QZSDKResources::resourceBundle();\n"
           "    std::puts(bundle ? bundle->bundlePath().c_str() : tessel::QZSDKResources::resourceBundleFailure().c_str());\n"
           "}\n";
    for (const char* place : {"tessel", "moved/elsewhere"}) {
        SCOPED_TRACE(place);
        const fs::path prefix = dir_ / place;
        if (prefix != prefix_) {
            fs::create_directories(prefix.parent_path());
            fs::rename(prefix_, prefix);
        }
        const std::string pkgConfig =
            "PKG_CONFIG_PATH='" + (prefix / "lib/pkgconfig/").string() + "' '" TESSEL_PKG_CONFIG "' ";
        ASSERT_EQ(shell(pkgConfig + "--cflags --libs tessel tessel-script"), 0) << output();
        ASSERT_EQ(shell("cd '" + (dir_ / "host").string() + "' && '" TESSEL_CXX_COMPILER "' host.cpp $(" + pkgConfig +
                        "--cflags --libs tessel) -o host"),
                  0)
            << output();
        ASSERT_EQ(runProgram((dir_ / "host/host").string(), {}, sandbox(), "/"), 0) << output();
        EXPECT_EQ(output(), "3.3.11 3.3.11\n" + (prefix / "share/tessel/TesselSDKResources.bundle").string() + "\n");
        ASSERT_EQ(shell(pkgConfig + "--variable=resourcesbundle tessel"), 0);
        EXPECT_TRUE(fs::is_directory(output().substr(0, output().find('\n')))) << output();
    }
}

// A host compiled where the compiler is given the headers' paths relative to where it compiles: a
// relative PKG_CONFIG_PATH, or a compiler cache whose base folder covers the prefix (ccache then
// rewrites the include folders relative), with the pkg-config line and with the CMake package.
// Run from /, each finds the prefix's bundle.
TEST_F(TesselPackage, AHostCompiledThroughRelativePathsFindsThePrefixsBundleFromAnywhere)
{
    if (shell("command -v ccache") != 0) GTEST_SKIP() << "no ccache here";
    const fs::path source = dir_ / "host";
    fs::create_directories(source);
    std::ofstream(source / "host.cpp")
        << "#include \"TesselSDK/TesselSDK.h\"\n#include \"Foundation/NSBundle.h\"\n#include <cstdio>\n"
           "int main() {\n"
           "    auto bundle = tessel::QZSDKResources::resourceBundle();\n"
           "    std::puts(bundle ? bundle->bundlePath().c_str() : "
           "tessel::QZSDKResources::resourceBundleFailure().c_str());\n"
           "}\n";
    std::ofstream(source / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(Host LANGUAGES CXX)\n"
                                                "find_package(Tessel REQUIRED COMPONENTS SDK)\n"
                                                "add_executable(host host.cpp)\n"
                                                "target_link_libraries(host PRIVATE Tessel::SDK)\n";
    const std::string into = "cd '" + source.string() + "' && ";
    const std::string compiler = "'" TESSEL_CXX_COMPILER "'";
    const std::string pkgConfig = "'" TESSEL_PKG_CONFIG "' ";
    const std::string absolute = "PKG_CONFIG_PATH='" + (prefix_ / "lib/pkgconfig").string() + "' " + pkgConfig;
    const std::string cached =
        "CCACHE_DIR='" + (dir_ / "ccache").string() + "' CCACHE_BASEDIR='" + dir_.string() + "' ";
    const struct {
        const char* name;
        std::string build;
        fs::path host;
    } hosts[] = {
        {"a relative PKG_CONFIG_PATH",
         into + compiler + " host.cpp $(PKG_CONFIG_PATH=../tessel/lib/pkgconfig " + pkgConfig +
             "--cflags --libs tessel) -o host",
         source / "host"},
        {"ccache over the prefix, the pkg-config line",
         into + cached + "ccache " + compiler + " -c host.cpp $(" + absolute + "--cflags tessel) -o host.o && " +
             compiler + " host.o $(" + absolute + "--libs tessel) -o host",
         source / "host"},
        {"ccache over the prefix, the CMake package",
         "'" TESSEL_CMAKE "' -S '" + source.string() + "' -B '" + (source / "build").string() + "' -G '" +
             TESSEL_CMAKE_GENERATOR + "' -DCMAKE_CXX_COMPILER=" + compiler +
             " -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_PREFIX_PATH='" + prefix_.string() + "' && " + cached +
             "'" TESSEL_CMAKE "' --build '" + (source / "build").string() + "'",
         source / "build/host"},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        fs::remove(host.host);
        ASSERT_EQ(shell(host.build), 0) << output();
        ASSERT_EQ(runProgram(host.host.string(), {}, sandbox(), "/"), 0) << output();
        EXPECT_EQ(output(), (prefix_ / "share/tessel/TesselSDKResources.bundle").string() + "\n");
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's host runs several times slower; its reports find what the runs would.
constexpr int kRunsPerMoment = 10;
#else
constexpr int kRunsPerMoment = 30;
#endif

// The moments of an edit a host may end at (HostEdit.h).
const std::vector<std::string> kEditMoments = {"after-init", "before", "laid-out", "in-tool", "after-done",
                                               "after-cancel"};

// A host may return from main, or call exit, wherever it is: the SDK's background work is stopped
// before anything it uses is torn down, and nothing of the editor runs during exit. Each ending
// is a test of its own, on idle cores and then with every core busy.
void expectEveryMomentEndsCleanly(const fs::path& build, const fs::path& photo, bool exitThere, const fs::path& roots)
{
    for (const bool loaded : {false, true}) {
        std::unique_ptr<BusyCores> busy = loaded ? std::make_unique<BusyCores>() : nullptr;
        for (const std::string& moment : kEditMoments) {
            SCOPED_TRACE(moment + (loaded ? ", loaded" : ""));
            std::vector<std::string> arguments = {moment, photo.string()};
            if (exitThere) arguments.insert(arguments.begin(), "--exit");
            EXPECT_EQ(runManyTimes(build / "exit_host", {arguments}, kRunsPerMoment, roots / moment), "");
        }
    }
}

TEST_F(TesselPackage, AHostReturningFromMainAtAnyMomentExitsCleanly)
{
    const fs::path build = buildHosts();
    expectEveryMomentEndsCleanly(build, greyPhoto(), false, dir_ / "roots");
}

TEST_F(TesselPackage, AHostCallingExitAtAnyMomentExitsCleanly)
{
    const fs::path build = buildHosts();
    expectEveryMomentEndsCleanly(build, greyPhoto(), true, dir_ / "roots");
}

// A content update, a pack's download and an analytics upload under way as the host returns from
// main or calls exit, against a loopback service that answers (slowly enough to be caught in
// flight) and one that never does: every run exits 0 at once, the silent service's transfers
// abandoned rather than waited for.
TEST_F(TesselPackage, AHostEndingWithATransferUnderWayExitsCleanly)
{
    const fs::path build = buildHosts();
    const fs::path tree = fs::path(TESSEL_CONTENT_FIXTURES_DIR) / "content-tree";
    const std::string version = "/ios/cds/api/tessel-example/version.json";
    const std::string archive = "/content/archives/fx1.zip";
    const std::string uploads = "/api/v2/applications/exit-content-host/uploads";
    auto answer = [&](const std::string& path) {
        auto response = TesselFixtureServer::Response::text(readFile(tree.string() + path), 200, "application/zip");
        response.substitutesBase = path != archive;
        return response;
    };
    // Answers, each after a while.
    TesselFixtureServer answering;
    answering.serveDirectory(tree.string());
    for (const std::string& path : {version, archive}) {
        auto slow = answer(path);
        slow.delaySeconds = 0.2;
        answering.setRoute(path, slow);
    }
    auto accepted = TesselFixtureServer::Response::text("{}", 200);
    accepted.delaySeconds = 0.2;
    answering.setRoute(uploads, accepted);
    // Never answers what the moment waits on: the documents an update asks first, the pack's
    // archive, the upload.
    TesselFixtureServer silent;
    silent.serveDirectory(tree.string());
    for (const std::string& path : {archive, uploads}) {
        TesselFixtureServer::Response never;
        never.stalls = true;
        silent.setRoute(path, never);
    }
    TesselFixtureServer silentDocuments;
    TesselFixtureServer::Response never;
    never.stalls = true;
    silentDocuments.setRoute(version, never);

    struct Case {
        const char* moment;
        const TesselFixtureServer* server;
        const char* service;
    };
    const Case cases[] = {
        {"update", &answering, "answering"}, {"update", &silentDocuments, "silent"},
        {"download", &answering, "answering"}, {"download", &silent, "silent"},
        {"upload", &answering, "answering"}, {"upload", &silentDocuments, "silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + ", " + c.service + " service");
        const std::vector<std::vector<std::string>> endings = {{c.moment, c.server->baseURL()},
                                                               {"--exit", c.moment, c.server->baseURL()}};
        EXPECT_EQ(runManyTimes(build / "exit_content_host", endings, kRunsPerMoment,
                               dir_ / "roots" / (std::string(c.moment) + "-" + c.service), 20),
                  "");
    }
}

// Names a host defines itself (a class Value, the usual GL helpers) are its own: the editor's live
// in their namespace and the imaging library links its plain helpers under prefixed symbols. The
// same editing code also runs inside a shared object, which the loader unloads once the plugin has
// stopped the SDK, and which then loads and edits anew.
TEST_F(TesselPackage, AHostWithItsOwnNamesAndAPluginEdit)
{
    const fs::path build = buildHosts();
    const fs::path photo = greyPhoto();
    TestBitmap grey;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(photo.string(), &grey, &error)) << error;
    const std::vector<std::pair<std::string, std::vector<std::string>>> hosts = {
        {(build / "apart/own_names_host").string(), {"after-done", photo.string(), (dir_ / "own.png").string()}},
        {(build / "plugin_loader").string(),
         {(build / "libeditor_plugin.so").string(), photo.string(), (dir_ / "plugin.png").string(),
          (dir_ / "plugin-again.png").string()}},
    };
    for (const auto& [host, args] : hosts) {
        SCOPED_TRACE(host);
        example_test::Environment environment = sandbox();
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer's exit check stops on a signal in a program whose instrumented code came in
        // through dlopen: the plugin's run is checked by AddressSanitizer without it.
        if (host.find("plugin_loader") != std::string::npos) environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
#endif
        ASSERT_EQ(runProgram(host, args, environment), 0) << output();
        for (std::size_t i = 2; i < args.size(); ++i) {
            TestBitmap edited;
            ASSERT_TRUE(qop_test::readImageFile(args[i], &edited, &error)) << error;
            EXPECT_GE(meanLevel(edited), meanLevel(grey) + 20) << args[i];
        }
    }
}

// Every installed header compiles alone with g++, and every header with clang++ (those of a folder
// together), under -Wall -Wextra -Werror, given nothing but the package's pkg-config flags. Both
// compilers read the same standard library (libstdc++), so what a header fails to include shows
// alone with g++: each is compiled with nothing before it, the standard headers too (a header that
// uses std::vector without including <vector> fails), syntax only, as many at once as there are
// cores. clang adds its own reading of the language, which a folder's headers together get as
// well; there the standard headers most of them include are parsed once, into a precompiled header
// each folder's compile starts from.
TEST_F(TesselPackage, EveryInstalledHeaderCompilesAloneWithGccAndTogetherWithClang)
{
    const fs::path includes = prefix_ / "include/tessel";
    int headers = 0;
    std::ofstream list(dir_ / "headers.txt");
    std::map<std::string, std::string> folders;  // a folder's name as a file name, its headers included
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(includes))
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            const fs::path header = fs::relative(entry.path(), includes);
            list << header.string() << "\n";
            std::string folder = header.parent_path().string();
            std::replace(folder.begin(), folder.end(), '/', '_');
            folders[folder + ".cpp"] += "#include \"" + header.string() + "\"\n";
            ++headers;
        }
    list.close();
    EXPECT_GT(headers, 400);
    fs::create_directories(dir_ / "folders");
    std::ofstream groups(dir_ / "folders.txt");
    for (const auto& [name, text] : folders) {
        std::ofstream(dir_ / "folders" / name) << text;
        groups << (dir_ / "folders" / name).string() << "\n";
    }
    groups.close();
    std::ofstream standard(dir_ / "standard.h");
    for (const char* header : {"algorithm", "atomic", "chrono", "cmath", "concepts", "condition_variable", "cstdint",
                               "cstring", "deque", "functional", "map", "memory", "mutex", "optional", "set", "string",
                               "string_view", "thread", "unordered_map", "variant", "vector"})
        standard << "#include <" << header << ">\n";
    standard.close();
    const std::string window = fs::exists(prefix_ / "lib/pkgconfig/tessel-window.pc") ? "tessel-window" : "tessel-script";
    // One header in a file of its own (g++), or one folder's file of headers (clang++); what a
    // failing one says, prefixed by its name. A precompiled header the compiler cannot take fails
    // the compile (clang always).
    std::ofstream(dir_ / "one-header.sh")
        << "printf '#include \"%s\"\\n' \"$2\" | \"$1\" -fsyntax-only -Wall -Wextra -Werror $TESSEL_FLAGS "
           "$TESSEL_PRECOMPILED -x c++ - 2>&1 | head -5 | sed \"s|^|$2: |\"\n";
    std::ofstream(dir_ / "one-folder.sh")
        << "\"$1\" -fsyntax-only -Wall -Wextra -Werror $TESSEL_FLAGS $TESSEL_PRECOMPILED -x c++ \"$2\" 2>&1 | "
           "head -5 | sed \"s|^|$2: |\"\n";
    const std::string flags = "export TESSEL_FLAGS=\"$(PKG_CONFIG_PATH='" + (prefix_ / "lib/pkgconfig").string() +
                              "' '" + TESSEL_PKG_CONFIG + "' --cflags " + window + ")\" ";
    const struct {
        const char* compiler;
        std::string precompile, use;  // the options that make the precompiled header, and that use it
        const char *script, *list;    // run for each line of the list
    } compilers[] = {
        {TESSEL_GXX, "", "", "one-header.sh", "headers.txt"},
        // The use is a word of the compile line as the shell splits it: the test's folder has no space.
        {TESSEL_CLANGXX, "-o '" + (dir_ / "standard.pch").string() + "'", "-include-pch " + (dir_ / "standard.pch").string(),
         "one-folder.sh", "folders.txt"},
    };
    for (const auto& c : compilers) {
        SCOPED_TRACE(c.compiler);
        if (!c.precompile.empty()) {
            ASSERT_EQ(shell(flags + "&& '" + c.compiler + "' -Wall -Wextra -Werror $TESSEL_FLAGS -x c++-header '" +
                            (dir_ / "standard.h").string() + "' " + c.precompile),
                      0)
                << output();
        }
        ASSERT_EQ(shell("cd '" + includes.string() + "' && " + flags + "&& TESSEL_PRECOMPILED=\"" + c.use + "\" xargs -P " +
                        std::to_string(std::max(2u, std::thread::hardware_concurrency())) + " -n 1 sh '" +
                        (dir_ / c.script).string() + "' '" + c.compiler + "' < '" + (dir_ / c.list).string() + "'"),
                  0);
        EXPECT_EQ(output(), "");
    }
}

// The loader never unloads an object holding a symbol marked STB_GNU_UNIQUE (GCC's mark for the
// statics of inline functions and templates): the archives hold none, so a plugin made of them
// can be unloaded.
TEST_F(TesselPackage, TheArchivesHoldNoSymbolThatKeepsAPluginLoaded)
{
    int archives = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix_ / "lib")) {
        if (entry.path().extension() != ".a") continue;
        SCOPED_TRACE(entry.path().string());
        ++archives;
        ASSERT_EQ(shell("readelf -sW '" + entry.path().string() + "' | grep -w UNIQUE || true"), 0);
        EXPECT_EQ(output(), "");
    }
    EXPECT_GE(archives, 3);
}

// A host built with AddressSanitizer over the release archives edits and exits 0 when run with the
// installed LeakSanitizer suppressions, as the page says; without them, fontconfig's caches are
// reported as leaks.
TEST_F(TesselPackage, AnAddressSanitizerHostRunWithTheInstalledSuppressionsExitsCleanly)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build's package brings its sanitizer, and its suppressions, itself";
#endif
    const fs::path build = buildHosts({"-DCMAKE_CXX_FLAGS=-fsanitize=address -fno-omit-frame-pointer",
                                       "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address"},
                                      "asan-hosts");
    const fs::path photo = greyPhoto();
    const fs::path suppressions = prefix_ / "share/tessel/lsan-suppressions.txt";
    ASSERT_TRUE(fs::is_regular_file(suppressions));
    const std::vector<std::string> args = {"after-done", photo.string(), (dir_ / "edited.png").string()};
    example_test::Environment environment = sandbox();
    environment.push_back({"LSAN_OPTIONS", ""});
    EXPECT_NE(runProgram((build / "exit_host").string(), args, environment), 0) << "no leak reported without them";
    EXPECT_NE(output().find("libfontconfig"), std::string::npos) << output();
    environment.back().second = "suppressions='" + suppressions.string() + "':print_suppressions=0";
    EXPECT_EQ(runProgram((build / "exit_host").string(), args, environment), 0) << output();
}

// The editor holds its delegate weakly: a temporary one is told of once, with what to do, on stderr
// as well as in the log.
TEST_F(TesselPackage, ATemporaryDelegateIsSaidOnce)
{
    const fs::path build = buildHosts();
    const fs::path photo = greyPhoto();
    example_test::Environment environment = sandbox();
    environment.emplace_back("TESSEL_LOG", "");
    ASSERT_EQ(runProgram((build / "exit_host").string(), {"--temporary-delegate", "after-cancel", photo.string()},
                         environment),
              0)
        << output();
    const std::string said = "The delegate was released before it could hear photoEditorCanceled:. The editor "
                             "holds its delegate weakly: keep the delegate alive";
    EXPECT_NE(output().find(said), std::string::npos) << output();
    EXPECT_EQ(output().find(said), output().rfind(said)) << output();
}

// A component asks for the system libraries it needs and no others: without SDL2 on the search
// path (the system's pkg-config files but sdl2's), only the window is missing.
TEST_F(TesselPackage, ComponentsAreFoundByNameAndAMissingOneIsNamed)
{
    const fs::path withoutSDL = dir_ / "pkgconfig-without-sdl2";
    fs::create_directories(withoutSDL);
    ASSERT_EQ(runProgram(TESSEL_PKG_CONFIG, {"--variable", "pc_path", "pkg-config"}), 0) << output();
    std::istringstream searchPath(output().substr(0, output().find('\n')));
    for (std::string folder; std::getline(searchPath, folder, ':');) {
        std::error_code missing;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing))
            if (entry.path().extension() == ".pc" && entry.path().filename() != "sdl2.pc" &&
                !fs::exists(withoutSDL / entry.path().filename()))
                fs::create_symlink(entry.path(), withoutSDL / entry.path().filename());
    }
    struct Case {
        std::string components;
        bool sdl;
        int status;
        std::string said;  // in the output
    };
    const std::vector<Case> cases = {
        {"SDK", true, 0, ""},
        {"Script", true, 0, ""},
        {"QopLite", true, 0, ""},
        {"SDK Script QopLite", true, 0, ""},
        {"SDK Script", false, 0, "window: no"},
        {"", false, 0, "window: no"},
        {"Window", false, 1, "Tessel's Window needs the pkg-config modules sdl2;x11"},
        {"Brushes", true, 1, "Tessel has no component Brushes (its components: QopLite;SDK;Script;Window)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components + (c.sdl ? "" : ", no SDL2"));
        const fs::path source = dir_ / ("c-" + std::to_string(std::hash<std::string>()(c.components)) + (c.sdl ? "" : "-no-sdl"));
        fs::create_directories(source);
        std::ofstream(source / "CMakeLists.txt")
            << "cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES C CXX)\n"
            << "find_package(Tessel 3.3 REQUIRED" << (c.components.empty() ? "" : " COMPONENTS " + c.components) << ")\n"
            << "if(TARGET Tessel::Window)\n  message(STATUS \"window: yes\")\nelse()\n  message(STATUS \"window: no\")\nendif()\n";
        example_test::Environment environment;
        if (!c.sdl) environment.emplace_back("PKG_CONFIG_LIBDIR", withoutSDL.string());
        EXPECT_EQ(runProgram(TESSEL_CMAKE,
                             {"-S", source.string(), "-B", (source / "b").string(), "-G", TESSEL_CMAKE_GENERATOR,
                              "-DCMAKE_PREFIX_PATH=" + prefix_.string()},
                             environment),
                  c.status)
            << output();
        if (!c.said.empty()) {
            EXPECT_NE(output().find(c.said), std::string::npos) << output();
        }
    }
}

// Every name the archives define for the linker is the project's: C++ names in namespace tessel
// (and the standard library's templates made for them), C names of the imaging library with its
// prefixes.
TEST_F(TesselPackage, TheArchivesDefineOnlyTheProjectsNames)
{
    std::vector<std::string> foreign;
    size_t defined = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix_ / "lib")) {
        if (entry.path().extension() != ".a") continue;
        ASSERT_EQ(runProgram("/bin/sh", {"-c", "nm -g --defined-only -C '" + entry.path().string() + "'"}), 0)
            << output();
        std::istringstream lines(output());
        static const std::regex symbolLine(R"(^[0-9a-f]+ ([A-Za-z]) (.*)$)");
        static const std::regex derived(
            R"(^(vtable for |typeinfo for |typeinfo name for |VTT for |construction vtable for |guard variable for |non-virtual thunk to |virtual thunk to |covariant return thunk to |TLS init function for |TLS wrapper function for |reference temporary #\d+ for ))");
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (!std::regex_match(line, match, symbolLine)) continue;
            ++defined;
            const char kind = match[1].str()[0];
            std::string name = match[2];
            for (std::smatch prefix; std::regex_search(name, prefix, derived);) name = prefix.suffix();
            const bool weak = kind == 'W' || kind == 'V' || kind == 'u';
            const bool ours = name.rfind("tessel::", 0) == 0 || name.rfind("Qop", 0) == 0 || name.rfind("QLPL", 0) == 0;
            // What a sanitizer build adds beside each global (its own reserved names).
            const bool sanitizers = name.rfind("__odr_asan", 0) == 0 || name.rfind("__asan", 0) == 0 ||
                                    name.rfind("__lsan", 0) == 0 || name.rfind("__tsan", 0) == 0 ||
                                    name.rfind("__ubsan", 0) == 0;
            // Weak definitions (inline functions, templates, type descriptions) are merged by the
            // linker with a host's copy: those of the standard library, of the header-only JSON
            // library and of plain function types are everyone's; a weak one of ours is ours.
            static const std::regex everyones(
                R"(^((std|__gnu_cxx|nlohmann)::|DW\.ref\.|(bool|void|int|char|unsigned|long|float|double)\b))");
            const bool shared = weak && (name.find("tessel::") != std::string::npos ||
                                         name.find("std::") != std::string::npos ||
                                         std::regex_search(name, everyones));
            if (!ours && !shared && !sanitizers) foreign.push_back(entry.path().filename().string() + ": " + line);
        }
    }
    EXPECT_GT(defined, 1000u);
    std::sort(foreign.begin(), foreign.end());
    foreign.erase(std::unique(foreign.begin(), foreign.end()), foreign.end());
    EXPECT_EQ(foreign, std::vector<std::string>{});
}

}  // namespace

}  // namespace tessel

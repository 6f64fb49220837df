// The tree built as a distribution builds it: with CMake's default generator (Unix Makefiles, whose
// make runs what it may at once), without its tests, and twice in two folders. The trees are made
// under this build tree (the compiler cache knows its paths) and removed at the end.
#include "support/ProgramTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessel {

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class TesselBuild : public example_test::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        trees_ = fs::path(TESSEL_BUILD_DIR) / "build-checks" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(trees_);
        fs::create_directories(trees_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!trees_.empty()) fs::remove_all(trees_, ignored);
        ProgramTest::TearDown();
    }

    // Configures this checkout into `tree`; the status.
    int configure(const fs::path& tree, const std::string& generator, const std::vector<std::string>& options,
                  const example_test::Environment& environment = {})
    {
        std::vector<std::string> arguments = {"-S", TESSEL_SOURCE_DIR, "-B", tree.string(), "-G", generator};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProgram(TESSEL_CMAKE, arguments, environment);
    }

    fs::path trees_;
};

// The target a Makefiles build.make file belongs to: its folder's name without ".dir".
std::string targetOf(const fs::path& buildMake)
{
    const std::string folder = buildMake.parent_path().filename().string();
    return folder.substr(0, folder.size() - 4);
}

// Make runs the targets of a Makefiles build at once, each with the rules of the files it depends
// on: a command whose output two targets depend on is run by both, into one place, unless one of
// the targets waits for the other. Every such command of the tree (its tests' too) is run by one
// target before the others that hold it can start.
TEST_F(TesselBuild, EveryCommandOfAMakefilesBuildIsRunByOneTargetAtATime)
{
    const fs::path tree = trees_ / "makefiles";
    ASSERT_EQ(configure(tree, "Unix Makefiles", {"-DCMAKE_BUILD_TYPE=Release"}), 0) << output();

    // The commands' outputs (a rule whose recipe announces itself in blue, as CMake writes custom
    // commands) and the targets holding each.
    std::map<std::string, std::set<std::string>> holders;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        if (entry.path().filename() != "build.make") continue;
        const std::string text = readText(entry.path());
        std::istringstream lines(text);
        std::string previous;
        for (std::string line; std::getline(lines, line); previous = line) {
            if (line.rfind("\t@$(CMAKE_COMMAND) -E cmake_echo_color", 0) != 0 || line.find("--blue") == std::string::npos)
                continue;
            const std::size_t colon = previous.find(": ");
            if (colon == std::string::npos || previous.empty() || previous[0] == '\t' || previous[0] == '#') continue;
            holders[previous.substr(0, colon)].insert(targetOf(entry.path()));
        }
    }
    EXPECT_GT(holders.size(), 100u) << "the commands were not found in the build files";

    // What each target waits for, from the build's list of targets ("<folder>/CMakeFiles/<target>.dir/all:
    // <folder>/CMakeFiles/<other>.dir/all"), followed through.
    std::map<std::string, std::set<std::string>> waitsFor;
    const std::regex dependency(R"(^[^\s]*CMakeFiles/([^/\s]+)\.dir/all: [^\s]*CMakeFiles/([^/\s]+)\.dir/all$)");
    std::istringstream makefile2(readText(tree / "CMakeFiles/Makefile2"));
    for (std::string line; std::getline(makefile2, line);) {
        std::smatch match;
        if (std::regex_match(line, match, dependency)) waitsFor[match[1]].insert(match[2]);
    }
    ASSERT_FALSE(waitsFor.empty()) << "no dependencies between targets found";
    auto waits = [&](const std::string& target, const std::string& other) {
        std::set<std::string> seen;
        std::vector<std::string> next = {target};
        while (!next.empty()) {
            const std::string at = next.back();
            next.pop_back();
            for (const std::string& before : waitsFor[at]) {
                if (before == other) return true;
                if (seen.insert(before).second) next.push_back(before);
            }
        }
        return false;
    };
    std::vector<std::string> runTwiceAtOnce;
    for (const auto& [output, targets] : holders)
        for (const std::string& one : targets)
            for (const std::string& other : targets)
                if (one < other && !waits(one, other) && !waits(other, one))
                    runTwiceAtOnce.push_back(output + ": " + one + " and " + other);
    EXPECT_EQ(runTwiceAtOnce, std::vector<std::string>{});
}

// Built as a packager does (Makefiles, no tests, make -j8): the folders of the build-time commands
// build, each command run once; and none of the tests' material is made (the fixture trees of the
// content service, the library that stops a writer).
TEST_F(TesselBuild, AMakefilesBuildWithoutTestsRunsItsCommandsOnceAndMakesNoTestMaterial)
{
    const fs::path tree = trees_ / "makefiles";
    ASSERT_EQ(configure(tree, "Unix Makefiles",
                        {"-DCMAKE_BUILD_TYPE=Release", "-DTESSEL_BUILD_TESTS=OFF", "-DTESSEL_BUILD_BENCHMARKS=OFF"}),
              0)
        << output();
    ASSERT_EQ(runProgram(TESSEL_MAKE, {"-C", tree.string(), "help"}), 0) << output();
    for (const char* material : {"tessel_stop_before_placing", "TesselContentFixtures", "qz_content_fixture_tree"})
        EXPECT_EQ(output().find("... " + std::string(material) + "\n"), std::string::npos) << material;
    EXPECT_NE(output().find("... TesselSDKResources\n"), std::string::npos) << output();

    // The customizer's folder (its masks, drawn for two targets, and the contact sheets drawn from
    // them), then the editor's resource bundle drawn from the customizer's default theme.
    const std::pair<const char*, std::size_t> folders[] = {{"SDK-Customizer/TesselSDKCustomizer", 1},
                                                           {"TesselSDK/Resources", 0}};
    for (const auto& [folder, maskDrawings] : folders) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(runProgram(TESSEL_MAKE, {"-C", (tree / folder).string(), "-j8"}), 0) << output();
        EXPECT_EQ(occurrences(output(), "Customizer resources: drawing the masks"), maskDrawings) << output();
    }
    EXPECT_TRUE(fs::exists(tree / "SDK-Customizer/TesselSDKCustomizer/contact-sheets/bars-buttons-sliders-knobs.png"));
    EXPECT_TRUE(fs::exists(tree / "TesselSDK/Resources/TesselSDKResources.bundle/Colors.plist"));
    EXPECT_FALSE(fs::exists(tree / "TesselSDK/remote/tests/fixtures"));
    EXPECT_FALSE(fs::exists(tree / "testing/libtessel_stop_before_placing.so"));
}

// A tree configured again, as the README's walk and a person do, keeps every compile command: a
// target made before an option it reads was cached took it only from the second configure on (the
// build-paths library, compiled without position-independent code the first time), so the build
// after it compiled that library again and linked everything holding it anew, under tests running
// those programs.
TEST_F(TesselBuild, ATreeConfiguredAgainKeepsEveryCompileCommand)
{
    const fs::path tree = trees_ / "ninja";
    auto configureTree = [&] {
        ASSERT_EQ(configure(tree, "Ninja", {"-DCMAKE_BUILD_TYPE=Release"}), 0) << output();
    };
    ASSERT_NO_FATAL_FAILURE(configureTree());
    const std::string first = readText(tree / "compile_commands.json");
    ASSERT_NE(first.find("TesselBuildPaths.cpp"), std::string::npos) << "no compile commands written";
    ASSERT_NO_FATAL_FAILURE(configureTree());
    const std::string second = readText(tree / "compile_commands.json");
    std::istringstream a(first), b(second);
    std::string lineA, lineB;
    for (int line = 1; std::getline(a, lineA) && std::getline(b, lineB); ++line)
        ASSERT_EQ(lineA, lineB) << "line " << line << " of compile_commands.json";
    EXPECT_EQ(first.size(), second.size());
}

// Two builds of one commit in two folders, as a packager builds (debugging information, the
// folders mapped away): the same library bytes, which a precompiled header built in each folder
// once broke. One object is then compiled again several times, the same bytes each time. The
// shipped packs compiled into each folder's bundle by this build's tool are the same files, the
// content store with them (it once held an identifier made anew at each build).
TEST_F(TesselBuild, TwoBuildsInTwoFoldersMakeTheSameLibrary)
{
    std::map<std::string, std::map<std::string, std::string>> bundles;  // a folder's files by path, their bytes
    for (const std::string name : {"first", "the-second-folder"}) {
        const fs::path bundle = trees_ / name / "TesselSDKResources.bundle";
        ASSERT_EQ(runProgram(QZ_COMPILE_CONTENT_STORE_PATH,
                             {"--rsvg-convert", RSVG_CONVERT_PATH, TESSEL_SHIPPED_PACK_SOURCES_DIR, bundle.string()}),
                  0)
            << output();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle))
            if (entry.is_regular_file())
                bundles[name][fs::relative(entry.path(), bundle).string()] = readText(entry.path());
    }
    EXPECT_TRUE(bundles["first"].count("TesselContentPackCompiledDatabase.sqlite"));
    EXPECT_GT(bundles["first"].size(), 10u);
    for (const auto& [file, bytes] : bundles["first"]) {
        const auto other = bundles["the-second-folder"].find(file);
        EXPECT_TRUE(other != bundles["the-second-folder"].end() && other->second == bytes) << file << " differs";
    }
    EXPECT_EQ(bundles["first"].size(), bundles["the-second-folder"].size());
    fs::remove_all(trees_ / "first");
    fs::remove_all(trees_ / "the-second-folder");

    const std::string library = "Platform/Foundation/libPlatformFoundation.a";
    const std::string object = "Platform/Foundation/CMakeFiles/PlatformFoundation.dir/Value.cpp.o";
    // No compiler cache: each object is compiled here.
    const example_test::Environment uncached = {{"CCACHE_DISABLE", "1"}};
    std::map<std::string, std::string> bytes;
    for (const std::string name : {"first", "the-second-folder"}) {
        SCOPED_TRACE(name);
        const fs::path tree = trees_ / name;
        // The prefix maps travel in CMAKE_<LANG>_FLAGS, a string of words: a folder whose path holds
        // a space cannot be named there.
        if (std::string(TESSEL_SOURCE_DIR).find(' ') != std::string::npos)
            GTEST_SKIP() << "the checkout's path holds a space, which a prefix map in CMAKE_CXX_FLAGS cannot name";
        const std::string flags = "-ffile-prefix-map=" + std::string(TESSEL_SOURCE_DIR) + "=/source -ffile-prefix-map=" +
                                  tree.string() + "=/build";
        ASSERT_EQ(configure(tree, "Ninja",
                            {"-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTESSEL_BUILD_TESTS=OFF",
                             "-DTESSEL_BUILD_BENCHMARKS=OFF", "-DCMAKE_CXX_FLAGS=" + flags, "-DCMAKE_C_FLAGS=" + flags},
                            uncached),
                  0)
            << output();
        ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--build", tree.string(), "-j", "8", "--target", "PlatformFoundation"},
                             uncached),
                  0)
            << output();
        bytes[name] = readText(tree / library);
        ASSERT_FALSE(bytes[name].empty());
    }
    EXPECT_TRUE(bytes["first"] == bytes["the-second-folder"]) << library << " differs";

    const fs::path tree = trees_ / "first";
    const std::string first = readText(tree / object);
    std::vector<fs::path> headers;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
        if (entry.path().extension() == ".gch") headers.push_back(entry.path());
    // An installable tree has no precompiled library header (one there is compiled again too).
    for (int again = 1; again <= 5; ++again) {
        SCOPED_TRACE(again);
        fs::remove(tree / object);
        for (const fs::path& header : headers) fs::remove(header);
        ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--build", tree.string(), "--target", object}, uncached), 0) << output();
        EXPECT_TRUE(readText(tree / object) == first) << object << " differs";
    }
}

}  // namespace

}  // namespace tessel

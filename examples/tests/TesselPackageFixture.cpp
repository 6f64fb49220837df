#include "TesselPackageFixture.h"

#include "QopTestBitmap.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <sstream>

namespace tessel {

namespace example_test {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TesselPackage::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
    prefix_ = dir_ / "tessel";
    ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--install", TESSEL_BUILD_DIR, "--prefix", prefix_.string()}), 0) << output();
}

int TesselPackage::shell(const std::string& command, const Environment& environment)
{
    return runProgram("/bin/sh", {"-c", command}, environment);
}

Environment TesselPackage::sandbox() const
{
    return {{"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()}};
}

fs::path TesselPackage::buildHosts(const std::vector<std::string>& configureArguments, const std::string& folder)
{
    const fs::path source = dir_ / "hosts", build = dir_ / folder;
    if (!fs::exists(source))
        fs::copy(fs::path(TESSEL_SOURCE_DIR) / "examples/tests/hosts", source, fs::copy_options::recursive);
    std::vector<std::string> arguments = {"-S",
                                          source.string(),
                                          "-B",
                                          build.string(),
                                          "-G",
                                          TESSEL_CMAKE_GENERATOR,
                                          "-DCMAKE_C_COMPILER=" TESSEL_C_COMPILER,
                                          "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER,
                                          "-DCMAKE_PREFIX_PATH=" + prefix_.string()};
    arguments.insert(arguments.end(), configureArguments.begin(), configureArguments.end());
    EXPECT_EQ(runProgram(TESSEL_CMAKE, arguments), 0) << output();
    EXPECT_EQ(runProgram(TESSEL_CMAKE, {"--build", build.string()}), 0) << output();
    return build;
}

fs::path TesselPackage::greyPhoto(size_t width, size_t height)
{
    qop_test::TestBitmap grey(width, height);
    for (size_t y = 0; y < grey.height(); ++y)
        for (size_t x = 0; x < grey.width(); ++x) grey.at(x, y) = {128, 128, 128, 255};
    const fs::path photo = dir_ / ("grey-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    writePNG(photo, grey);
    return photo;
}

std::string TesselPackage::pageBlock(const std::string& section, const std::string& language)
{
    const std::string page = readFile(fs::path(TESSEL_SOURCE_DIR) / "docs/EMBEDDING.md");
    const std::size_t heading = page.find("\n## " + section + "\n");
    if (heading == std::string::npos) return "";
    const std::string fence = "\n```" + language + "\n";
    const std::size_t open = page.find(fence, heading);
    const std::size_t nextHeading = page.find("\n## ", heading + 1);
    if (open == std::string::npos || (nextHeading != std::string::npos && open > nextHeading)) return "";
    const std::size_t begin = open + fence.size();
    const std::size_t close = page.find("\n```\n", begin);
    return close == std::string::npos ? "" : page.substr(begin, close + 1 - begin);
}

std::string runManyTimes(const fs::path& program, const std::vector<std::vector<std::string>>& argumentLists, int runs,
                         const fs::path& roots, double secondsEach, const Environment& environment)
{
    std::atomic<int> next{0};
    std::mutex failuresLock;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    const int total = runs * static_cast<int>(argumentLists.size());
    for (int worker = 0; worker < 8; ++worker)
        workers.emplace_back([&] {
            for (int run = next++; run < total; run = next++) {
                const std::vector<std::string>& arguments = argumentLists[run % argumentLists.size()];
                const auto start = std::chrono::steady_clock::now();
                Environment runEnvironment = environment;
                runEnvironment.push_back({"TESSEL_SANDBOX_ROOT", (roots / std::to_string(run)).string()});
                const ProgramRun ran = runProgram(program.string(), arguments, runEnvironment);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (ran.status != 0 || seconds > secondsEach) {
                    std::string line;
                    for (const std::string& argument : arguments) line += argument + " ";
                    std::lock_guard<std::mutex> lock(failuresLock);
                    failures.push_back(line + "-> exit " + std::to_string(ran.status) + " after " +
                                       std::to_string(seconds) + " s: " + ran.output);
                }
            }
        });
    for (std::thread& worker : workers) worker.join();
    if (failures.empty()) return "";
    return std::to_string(failures.size()) + " of " + std::to_string(total) + " runs failed; the first: " +
           failures.front();
}

}  // namespace example_test

}  // namespace tessel

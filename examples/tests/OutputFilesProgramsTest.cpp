// What the three editing programs (qop_apply, qz_replay, tessel_editor) write, run as a person runs
// them: OUT in the format its name says (any other name refused before anything is opened), a JPEG
// as close to the PNG of the same edit as JPEG goes, transparency laid over white and said once; a
// program killed before its file takes its name leaves the earlier OUT (or, beside the photo, no
// file at all), and the next program writing there sweeps what it left; messages that name what
// could not be written; one limit of sides and pixels.
#include "QopImageCompare.h"
#include "QopTestBitmap.h"
#include "support/HostileFiles.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOImageFile.h"
#include "testing/ProgramSpawn.h"
#include "testing/StopBeforePlacing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;
using qop_test::TestBitmap;

namespace {

constexpr const char* kNameRule = ": the name must end in .png, .jpg or .jpeg (the format written follows it)";
constexpr const char* kCompositedNote =
    ": a JPEG holds no transparency: the pixels that were not opaque are laid over white";

bool haveGL()
{
    return EGLDisplayConnection::open(nullptr) != nullptr;
}

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class Format { None, PNG, JPEG };

Format formatOf(const fs::path& path)
{
    const std::string head = textOf(path).substr(0, 8);
    if (head == "\x89PNG\r\n\x1a\n") return Format::PNG;
    if (head.rfind("\xFF\xD8\xFF", 0) == 0) return Format::JPEG;
    return Format::None;
}

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// One of the programs and how it is told to edit INPUT into OUT.
struct Program {
    const char* name;
    const char* path;
    std::function<std::vector<std::string>(const std::string& input, const std::string& out)> arguments;
};

// run() runs the editor; runEditing() any of the three.
class OutputFilesPrograms : public example_test::ProgramTest {
protected:
    OutputFilesPrograms() : ProgramTest(TESSEL_EDITOR_PATH) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        photos_ = dir_ / "photos";
        root_ = dir_ / "root";
        fs::create_directory(photos_);
        input_ = photos_ / "input.png";
        ASSERT_NO_FATAL_FAILURE(writePNG(input_, photo_));
    }

    // The programs this machine runs: the editor only where it can edit.
    std::vector<Program> programs() const
    {
        std::vector<Program> all = {
            {"qop_apply", QOP_APPLY_PATH,
             [](const std::string& input, const std::string& out) {
                 return std::vector<std::string>{input, out, "gamma", "0.8"};
             }},
            {"qz_replay", QZ_REPLAY_PATH,
             [](const std::string& input, const std::string& out) {
                 return std::vector<std::string>{input, out, "flip=h"};
             }},
        };
        if (haveGL())
            all.push_back({"tessel_editor", TESSEL_EDITOR_PATH,
                           [root = root_.string()](const std::string& input, const std::string& out) {
                               return std::vector<std::string>{"--headless", "--content-root", root, "--output", out,
                                                               input};
                           }});
        return all;
    }
    int runEditing(const Program& program, const fs::path& input, const fs::path& out)
    {
        return runProgram(program.path, program.arguments(input.string(), out.string()));
    }

    // Starts the program so that it stops once its file is whole, before the file takes its name;
    // answers its id once it has stopped (-1 when it ended instead).
    pid_t startStoppingBeforePlacing(const std::string& path, const std::vector<std::string>& arguments)
    {
        tessel_testing::ProgramSpawn spawn(path, arguments, tessel_testing::stopBeforePlacingEnvironment());
        spawn.stdoutFile = spawn.stderrFile = (dir_ / "stopped.log").string();
        const pid_t child = tessel_testing::spawnProgram(spawn);
        int status = 0;
        if (child < 0 || waitpid(child, &status, WUNTRACED) != child) return -1;
        if (WIFSTOPPED(status)) return child;
        ADD_FAILURE() << "the program ended before placing its file:\n" << textOf(dir_ / "stopped.log");
        return -1;
    }
    // The partial file a stopped program left beside its photo ("" when there is none).
    std::string partialFileOf(pid_t child) const
    {
        for (const std::string& name : namesIn(photos_))
            if (name.rfind(".tessel.partial-" + std::to_string(child) + "-", 0) == 0) return name;
        return "";
    }
    static void killStopped(pid_t child)
    {
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
    }

    const TestBitmap photo_ = qop_test::makePhotoLike(300, 200);
    fs::path photos_, root_, input_;
};

TEST_F(OutputFilesPrograms, EachOutNameGetsTheFormatItSaysOrIsRefusedBeforeAnythingOpens)
{
    const struct {
        const char* name;
        Format format;  // None: refused
    } cases[] = {
        {"out.webp", Format::None}, {"out.tif", Format::None},     {"out", Format::None},
        {"out.", Format::None},     {"out.png.txt", Format::None}, {".jpg", Format::None},
        {"out.png ", Format::None},
        {"out.png", Format::PNG},   {"out.PNG", Format::PNG},      {"out.jpg", Format::JPEG},
        {"out.JPG", Format::JPEG},  {"out.jpeg", Format::JPEG},    {"out.Jpeg", Format::JPEG},
    };
    for (const Program& program : programs()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.name);
            const fs::path out = photos_ / c.name;
            const int status = runEditing(program, input_, out);
            if (c.format == Format::None) {
                EXPECT_EQ(status, 2) << output();
                EXPECT_NE(output().find(std::string(program.name) + ": \"" + out.string() + "\"" + kNameRule),
                          std::string::npos)
                    << output();
                EXPECT_EQ(namesIn(photos_), std::set<std::string>{"input.png"});
                // Refused before the editor made anything: no content root (the refusals come first).
                EXPECT_FALSE(fs::exists(root_));
                continue;
            }
            EXPECT_EQ(status, 0) << output();
            EXPECT_EQ(formatOf(out), c.format);
            TestBitmap written;
            std::string error;
            ASSERT_TRUE(qop_test::readImageFile(out.string(), &written, &error)) << error;
            EXPECT_EQ(written.width(), photo_.width());
            EXPECT_EQ(written.height(), photo_.height());
            fs::remove(out);
        }
    }

    // A JPEG written over a JPEG stays a JPEG.
    const fs::path jpeg = photos_ / "photo.jpg";
    ASSERT_EQ(runProgram(QOP_APPLY_PATH, {input_.string(), jpeg.string(), "sepia"}), 0) << output();
    ASSERT_EQ(runProgram(QOP_APPLY_PATH, {input_.string(), jpeg.string(), "gamma", "0.8"}), 0) << output();
    EXPECT_EQ(formatOf(jpeg), Format::JPEG);
}

// OUT naming INPUT's own file, by its path, another spelling of it, a symbolic or a hard link, is
// refused by every program before anything is read or made: the photo is never written over.
TEST_F(OutputFilesPrograms, NoProgramWritesOverItsInput)
{
    const fs::path symbolic = photos_ / "symbolic.png", hard = photos_ / "hard.png";
    fs::create_symlink("input.png", symbolic);
    fs::create_hard_link(input_, hard);
    const std::string photo = textOf(input_);
    const struct {
        const char* name;
        fs::path out;
    } cases[] = {
        {"the same path", input_},
        {"another spelling", photos_ / "." / "input.png"},
        {"a symbolic link to it", symbolic},
        {"a hard link of it", hard},
    };
    for (const Program& program : programs()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.name);
            EXPECT_EQ(runEditing(program, input_, c.out), 2) << output();
            EXPECT_NE(output().find(std::string(program.name) + ": " + ImageIOQuotedName(c.out.string()) +
                                    " is the photo INPUT itself; it is never written over"),
                      std::string::npos)
                << output();
            EXPECT_EQ(textOf(input_), photo);
            EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", "symbolic.png", "hard.png"}));
            EXPECT_FALSE(fs::exists(root_)) << "refused before anything was made";
        }
    }
}

// Colour at full resolution keeps edges of colour within 40 levels; at half resolution they were
// off by up to 96.
TEST_F(OutputFilesPrograms, AJpegOutHoldsThePngOutsPictureWithinJpegTolerance)
{
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const fs::path png = photos_ / "edit.png", jpeg = photos_ / "edit.jpeg";
        ASSERT_EQ(runEditing(program, input_, png), 0) << output();
        ASSERT_EQ(runEditing(program, input_, jpeg), 0) << output();
        EXPECT_EQ(output().find("transparency"), std::string::npos) << output();
        TestBitmap fromPNG, fromJPEG;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile(png.string(), &fromPNG, &error)) << error;
        ASSERT_TRUE(qop_test::readImageFile(jpeg.string(), &fromJPEG, &error)) << error;
        EXPECT_TRUE(qop_test::imagesAgree(fromPNG, fromJPEG, {40, 20, 1.8}, std::string(program.name) + "_jpeg"));
    }
}

// Transparent on the left, opaque on the right: the left comes out white, and the program says so
// once; a PNG keeps the transparency and nothing is said.
TEST_F(OutputFilesPrograms, TransparencyInAJpegOutLiesOverWhiteAndIsSaidOnce)
{
    TestBitmap translucent = qop_test::makePhotoLike(64, 48);
    for (std::size_t y = 0; y < 48; ++y)
        for (std::size_t x = 0; x < 32; ++x) translucent.at(x, y) = {200, 10, 10, 0};
    const fs::path input = photos_ / "translucent.png";
    ASSERT_NO_FATAL_FAILURE(writePNG(input, translucent));
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const fs::path jpeg = photos_ / "flat.jpg", png = photos_ / "kept.png";
        ASSERT_EQ(runEditing(program, input, jpeg), 0) << output();
        EXPECT_EQ(occurrences(output(), std::string(program.name) + ": " + jpeg.string() + kCompositedNote), 1u)
            << output();
        TestBitmap written;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile(jpeg.string(), &written, &error)) << error;
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{20, 30}, std::pair{60, 40}}) {
            // qz_replay's flip puts the transparent half on the right.
            const bool transparent = (std::string(program.name) == "qz_replay") == (x >= 32);
            if (!transparent) continue;
            EXPECT_GE(written.at(x, y).r, 250);
            EXPECT_GE(written.at(x, y).g, 250);
            EXPECT_GE(written.at(x, y).b, 250);
        }
        ASSERT_EQ(runEditing(program, input, png), 0) << output();
        EXPECT_EQ(output().find("transparency"), std::string::npos) << output();
    }
}

// Killed once the edited file is whole and before it takes OUT's name: OUT is as it was, and the
// partial file the kill left goes when the program next writes into that folder; a live writer's
// partial file and everything else there stay.
TEST_F(OutputFilesPrograms, AKillBeforeOutIsPlacedKeepsTheEarlierOutAndTheNextWriteSweepsTheLitter)
{
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const fs::path out = photos_ / "out.png";
        std::ofstream(out) << "earlier";
        const pid_t child = startStoppingBeforePlacing(program.path, program.arguments(input_.string(), out.string()));
        ASSERT_GT(child, 0);
        const std::string litter = partialFileOf(child);
        EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", "out.png", litter}));
        ASSERT_NO_FATAL_FAILURE(killStopped(child));
        EXPECT_EQ(textOf(out), "earlier");
        EXPECT_EQ(formatOf(photos_ / litter), Format::PNG);

        const std::string live = ".tessel.partial-" + std::to_string(getpid()) + "-0";
        std::ofstream(photos_ / live) << "a live writer's";
        std::ofstream(photos_ / "notes.partial-1-2") << "a person's";
        ASSERT_EQ(runEditing(program, input_, out), 0) << output();
        EXPECT_EQ(formatOf(out), Format::PNG);
        EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", "out.png", live, "notes.partial-1-2"}));
        fs::remove(photos_ / live);
        fs::remove(photos_ / "notes.partial-1-2");
    }
}

// What ships reads no test hook: the variable an earlier version stopped itself on, and the one the
// test-only stop library reads, change nothing, and each program writes OUT and ends.
TEST_F(OutputFilesPrograms, AStopVariableInTheEnvironmentChangesNothing)
{
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const fs::path out = photos_ / "out.png";
        tessel_testing::ProgramSpawn spawn(program.path, program.arguments(input_.string(), out.string()),
                                           {{"TESSEL_STOP_BEFORE_PLACING_FILE", "1"}, {"TESSEL_TEST_STOP_AT", ".png"}});
        spawn.stdoutFile = spawn.stderrFile = (dir_ / "hook.log").string();
        const pid_t child = tessel_testing::spawnProgram(spawn);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        if (WIFSTOPPED(status)) {
            ADD_FAILURE() << "the program stopped itself";
            ASSERT_NO_FATAL_FAILURE(killStopped(child));
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << textOf(dir_ / "hook.log");
        EXPECT_EQ(formatOf(out), Format::PNG);
        fs::remove(out);
    }
}

// Without --output the edited photo takes its name beside the photo only once it is whole: a kill
// after Done leaves no NAME-edited.png (never an empty one), and the next run writes that very name.
TEST_F(OutputFilesPrograms, TheEditorKilledAfterDoneLeavesNoEditedPhotoBesideThePhoto)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const std::vector<std::string> arguments = {"--headless", "--content-root", root_.string(), input_.string()};
    const pid_t child = startStoppingBeforePlacing(TESSEL_EDITOR_PATH, arguments);
    ASSERT_GT(child, 0);
    const std::string litter = partialFileOf(child);
    EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", litter}));
    ASSERT_NO_FATAL_FAILURE(killStopped(child));
    EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", litter}));

    ASSERT_EQ(runProgram(TESSEL_EDITOR_PATH, arguments), 0) << output();
    const fs::path edited = photos_ / "input-edited.png";
    EXPECT_NE(output().find("Wrote " + edited.string() + "\n"), std::string::npos) << output();
    EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", "input-edited.png"}));
    TestBitmap written;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(edited.string(), &written, &error)) << error;
    EXPECT_TRUE(written == photo_);
}

// A person's private photo stays private and a link stays a link: OUT keeps its mode (and owner)
// and a link's file takes the new photo, in either format; a link to nothing is refused, naming it.
TEST_F(OutputFilesPrograms, OutKeepsItsModeAndALinkOutWritesTheFileItNames)
{
    const fs::path kept = dir_ / "kept";
    fs::create_directory(kept);
    for (const Program& program : programs())
        for (const std::string extension : {".png", ".jpg"}) {
            SCOPED_TRACE(std::string(program.name) + " " + extension);
            const fs::path out = photos_ / ("private" + extension);
            std::ofstream(out) << "earlier";
            ASSERT_EQ(chmod(out.c_str(), 0600), 0);
            ASSERT_EQ(chown(out.c_str(), 4321, 4321), 0);
            ASSERT_EQ(runEditing(program, input_, out), 0) << output();
            struct stat status {};
            ASSERT_EQ(stat(out.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            EXPECT_EQ(status.st_uid, 4321u);
            EXPECT_NE(formatOf(out), Format::None);

            const fs::path target = kept / ("photo" + extension), link = photos_ / ("link" + extension);
            std::ofstream(target) << "earlier";
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
            fs::create_symlink(fs::relative(target, photos_), link);
            ASSERT_EQ(runEditing(program, input_, link), 0) << output();
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(formatOf(target), extension == ".png" ? Format::PNG : Format::JPEG);
            ASSERT_EQ(stat(target.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0640u);
            EXPECT_EQ(namesIn(kept), std::set<std::string>{"photo" + extension});

            const fs::path dangling = photos_ / ("dangling" + extension);
            fs::create_symlink("kept/gone" + extension, dangling);
            // Refused as an OUT that is a folder is, before anything is read.
            EXPECT_EQ(runEditing(program, input_, dangling), 2) << output();
            EXPECT_NE(output().find(dangling.string() + ": is a link to " + (photos_ / "kept/gone").string() +
                                    extension + ", which does not exist"),
                      std::string::npos)
                << output();
            EXPECT_TRUE(fs::is_symlink(dangling));
            for (const fs::path& made : {out, link, dangling, target}) fs::remove(made);
            EXPECT_EQ(namesIn(photos_), std::set<std::string>{"input.png"});
        }
}

// An OUT as long as a folder's names go (255 bytes) is written by every program: what each makes
// beside it on the way is shorter.
TEST_F(OutputFilesPrograms, TheLongestOutNameIsWritten)
{
    for (const Program& program : programs())
        for (const std::string extension : {".png", ".jpeg"}) {
            SCOPED_TRACE(std::string(program.name) + " " + extension);
            const std::string name = std::string(255 - extension.size(), 'o') + extension;
            EXPECT_EQ(runEditing(program, input_, photos_ / name), 0) << output();
            EXPECT_EQ(namesIn(photos_), (std::set<std::string>{"input.png", name}));
            fs::remove(photos_ / name);
        }
}

// An OUT that cannot be written is named once, with the reason, by every program (the editor finds
// it before it opens).
TEST_F(OutputFilesPrograms, AnOutThatCannotBeWrittenIsNamedOnceWithTheReason)
{
    const fs::path plain = dir_ / "plain";
    std::ofstream(plain) << "a file";
    const struct {
        fs::path out;
        const char* reason;
    } cases[] = {{plain / "out.png", "Not a directory"},
                 {photos_ / (std::string(252, 'o') + ".jpeg"), "File name too long"}};
    for (const Program& program : programs())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.reason);
            EXPECT_EQ(runEditing(program, input_, c.out), 1) << output();
            EXPECT_NE(
                output().find(std::string(program.name) + ": cannot write \"" + c.out.string() + "\": " + c.reason + "\n"),
                std::string::npos)
                << output();
            EXPECT_EQ(occurrences(output(), c.out.string()), 1u) << output();
            EXPECT_EQ(namesIn(photos_), std::set<std::string>{"input.png"});
        }
}

// What could not be written is named with the reason: the edited photo's own name when it is
// longer than its folder takes (found before the editor opens), a screenshot folder that is a
// file or a loop of links.
TEST_F(OutputFilesPrograms, AWriteRefusalNamesWhatCouldNotBeWritten)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    // 250 bytes: the photo's name fits, NAME-edited.png does not.
    const fs::path longPhoto = photos_ / (std::string(246, 'p') + ".png");
    fs::copy_file(input_, longPhoto);
    EXPECT_EQ(run({"--headless", "--content-root", root_.string(), longPhoto.string()}), 1) << output();
    const std::string edited = (photos_ / (std::string(246, 'p') + "-edited.png")).string();
    EXPECT_NE(output().find("tessel_editor: cannot write \"" + edited + "\": File name too long\n"), std::string::npos)
        << output();
    EXPECT_FALSE(fs::exists(root_)) << "the editor opened";
    fs::remove(longPhoto);

    const fs::path plain = dir_ / "plain", loop = dir_ / "loop";
    std::ofstream(plain) << "a file";
    fs::create_symlink(loop, loop);
    const struct {
        fs::path folder;
        const char* reason;
    } screenshots[] = {{plain, "Not a directory"}, {loop, "Too many levels of symbolic links"}};
    for (const auto& c : screenshots) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(run({"--headless", "--content-root", root_.string(), "--screenshots", c.folder.string(), "--output",
                       (photos_ / "out.png").string(), input_.string()}),
                  3)
            << output();
        EXPECT_NE(output().find("cannot write " + (c.folder / "editor.png").string() + ": " + c.reason + "\n"),
                  std::string::npos)
            << output();
        // The screenshot is the built-in script's: no line of the person's is named.
        EXPECT_EQ(output().find("tessel_editor: line "), std::string::npos) << output();
        EXPECT_EQ(namesIn(photos_), std::set<std::string>{"input.png"});
    }
}

// A folder that takes no file, without --output: the folder is named, not the photo. Root writes
// anywhere, so the folder is a read-only mount of the photo's (skipped where mounting is refused).
TEST_F(OutputFilesPrograms, AFolderThatTakesNoFileIsNamedNotThePhoto)
{
    const fs::path readOnly = dir_ / "read-only";
    fs::create_directory(readOnly);
    if (mount(photos_.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    const bool remounted = mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const std::string why = std::strerror(errno);
    if (remounted) {
        EXPECT_EQ(run({"--headless", "--content-root", root_.string(), (readOnly / "input.png").string()}), 1)
            << output();
        EXPECT_NE(output().find("tessel_editor: cannot write in the folder " + readOnly.string() +
                                ": Read-only file system\n"),
                  std::string::npos)
            << output();
        EXPECT_FALSE(fs::exists(root_)) << "the editor opened";
    }
    umount2(readOnly.c_str(), MNT_DETACH);
    if (!remounted) GTEST_SKIP() << "no read-only remount here: " << why;
}

// The three programs hold a photo to the same limits: 32767 pixels a side and 2^27 pixels in all.
// qop_apply edited a 20000 x 14000 photo the other two refused.
TEST_F(OutputFilesPrograms, EveryProgramRefusesAPhotoOverTheLimits)
{
    const struct {
        std::size_t width, height;
        const char* refusal;
    } cases[] = {
        {33000, 2000, "an image of 33000 x 2000 pixels is wider or taller than 32767 pixels"},
        {20000, 14000, "an image of 20000 x 14000 pixels is more than the 134217728 pixels an image may have"},
    };
    for (const auto& c : cases) {
        const fs::path photo = photos_ / "large.png";
        example_test::writePNGHeaderOnly(photo, c.width, c.height);
        for (const Program& program : programs()) {
            SCOPED_TRACE(std::string(program.name) + ", " + c.refusal);
            EXPECT_EQ(runEditing(program, photo, photos_ / "out.png"), 1) << output();
            EXPECT_NE(output().find(c.refusal), std::string::npos) << output();
            EXPECT_FALSE(fs::exists(photos_ / "out.png"));
        }
    }
}

}  // namespace

}  // namespace tessel

// The text tool in tessel_editor's window, as a desktop person types and clicks there: the program
// started on its own display with --tool text, keys and clicks sent through X11, the window looked
// at through X11. Every script typed shows on the screen and in the written photo; a click with no
// length places the caret; a selection made with Shift and an arrow is drawn, and one made by
// Ctrl+A at once; shortcuts work by the key under any layout and type nothing; the caret ends a
// paste; a long line stays below the navigation bar.
#include <gtest/gtest.h>

#include "QopTestBitmap.h"

#include "ImageIO/ImageIOCodec.h"
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include "testing/ProgramSpawn.h"
#include "testing/display/ProgramClipboard.h"
#include "testing/display/ProgramKeyboard.h"
#include "testing/display/ProgramRestChannel.h"
#include "testing/display/ProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

// The phone at one pixel a point: the bar's right button (the tool's Apply, which finishes a tool
// opened at start), the canvas between the bar (under a 20-point status band) and the text tool's own
// bar over the keyboard.
constexpr int kDoneX = 286, kBarButtonY = 42;
constexpr int kStatusBand = 20, kCanvasTop = 64, kCanvasBottom = 300, kPhoneWidth = 320;
constexpr int kStepSeconds = 60;
constexpr size_t kPhotoWidth = 900, kPhotoHeight = 600;

// Mid-tones only (no channel above 200): the text's white fill is the only near-white there.
TestBitmap makePhoto()
{
    TestBitmap photo(kPhotoWidth, kPhotoHeight);
    for (size_t y = 0; y < kPhotoHeight; ++y)
        for (size_t x = 0; x < kPhotoWidth; ++x)
            photo.at(x, y) = {std::uint8_t(60 + 100 * x / kPhotoWidth), std::uint8_t(50 + 90 * y / kPhotoHeight),
                              std::uint8_t(110 + 30 * ((x / 40 + y / 40) % 2)), 255};
    return photo;
}

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
    long count = 0;
    bool empty() const { return count == 0; }
    void add(int x, int y)
    {
        left = count ? std::min(left, x) : x, right = count ? std::max(right, x) : x;
        top = count ? std::min(top, y) : y, bottom = count ? std::max(bottom, y) : y;
        ++count;
    }
};

// The pixels of the canvas that hold `colour` (each channel within `tolerance`).
Box pixelsOfColour(const WindowPixels& pixels, const std::array<int, 3>& colour, int tolerance)
{
    Box box;
    for (int y = kCanvasTop; y < std::min(kCanvasBottom, pixels.height); ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint8_t* p = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
            if (std::abs(p[0] - colour[0]) <= tolerance && std::abs(p[1] - colour[1]) <= tolerance &&
                std::abs(p[2] - colour[2]) <= tolerance)
                box.add(x, y);
        }
    return box;
}

// The text's white fill on the canvas.
Box textInk(const WindowPixels& pixels)
{
    return pixelsOfColour(pixels, {255, 255, 255}, 20);
}

// Near-white pixels of the written photo: the text baked into it.
long bakedTextPixels(const TestBitmap& written)
{
    long n = 0;
    for (size_t y = 0; y < written.height(); ++y)
        for (size_t x = 0; x < written.width(); ++x) {
            const QopColor_t p = written.at(x, y);
            n += p.r > 235 && p.g > 235 && p.b > 235;
        }
    return n;
}

// Where the ink of two letters side by side starts, from the top, in the left and the right
// third of its width, and how tall it is: a capital beside a small letter starts well above it.
struct LetterTops {
    int left = -1, right = -1, height = 0;
    // Both letters of one case: their tops within a tenth of the ink's height (an "o" overshoots
    // an "x" by a little).
    bool sameCase() const { return left >= 0 && right >= 0 && std::abs(left - right) * 10 <= height; }
    bool capitalFirst() const { return left >= 0 && right >= 0 && (right - left) * 6 >= height; }
};

template <typename IsInk>
LetterTops letterTops(const Box& ink, IsInk isInk)
{
    LetterTops tops;
    if (ink.empty()) return tops;
    tops.height = ink.bottom - ink.top + 1;
    const int third = (ink.right - ink.left + 1) / 3;
    auto topWithin = [&](int from, int to) {
        for (int y = ink.top; y <= ink.bottom; ++y)
            for (int x = from; x <= to; ++x)
                if (isInk(x, y)) return y;
        return -1;
    };
    tops.left = topWithin(ink.left, ink.left + third);
    tops.right = topWithin(ink.right - third, ink.right);
    return tops;
}

LetterTops letterTopsOnScreen(const WindowPixels& pixels)
{
    return letterTops(textInk(pixels), [&](int x, int y) {
        const std::uint8_t* p = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
        return p[0] > 235 && p[1] > 235 && p[2] > 235;
    });
}

LetterTops letterTopsInPhoto(const TestBitmap& written)
{
    auto isInk = [&](int x, int y) {
        const QopColor_t p = written.at(size_t(x), size_t(y));
        return p.r > 235 && p.g > 235 && p.b > 235;
    };
    Box ink;
    for (int y = 0; y < int(written.height()); ++y)
        for (int x = 0; x < int(written.width()); ++x)
            if (isInk(x, y)) ink.add(x, y);
    return letterTops(ink, isInk);
}

// The characters no face the system's fontconfig lists has, of the text; empty when one has all.
bool installedFaceHas(const std::string& text)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcCharSet* wanted = FcCharSetCreate();
    const auto* p = reinterpret_cast<const FcChar8*>(text.data());
    for (int left = int(text.size()); left > 0;) {
        FcChar32 c = 0;
        const int used = FcUtf8ToUcs4(p, &c, left);
        if (used <= 0) break;
        FcCharSetAddChar(wanted, c);
        p += used, left -= used;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(config, pattern, objects);
    const bool has = found && found->nfont > 0;
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    FcConfigDestroy(config);
    return has;
}

// The caret's blue (drawn at three quarters over whatever is behind it).
Box caretPixels(const WindowPixels& pixels)
{
    Box box;
    for (int y = kCanvasTop; y < std::min(kCanvasBottom, pixels.height); ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint8_t* p = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
            if (p[0] < 80 && p[1] < 80 && p[2] > 180) box.add(x, y);
        }
    return box;
}

// The display's keyboard layout, set with setxkbmap for a test and put back as it was after it.
class KeyboardLayout {
public:
    static bool settable() { return std::system("command -v setxkbmap > /dev/null 2>&1") == 0; }
    explicit KeyboardLayout(const std::string& layout) : before_(current())
    {
        set_ = std::system(("setxkbmap " + layout).c_str()) == 0;
    }
    ~KeyboardLayout() { (void)std::system(("setxkbmap " + before_).c_str()); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;
    bool set() const { return set_; }

private:
    // setxkbmap -query's layout (US where it says none).
    static std::string current()
    {
        std::string layout = "us";
        if (FILE* query = popen("setxkbmap -query 2> /dev/null", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, query))
                if (std::strncmp(line, "layout:", 7) == 0) {
                    std::istringstream words(line + 7);
                    words >> layout;
                }
            pclose(query);
        }
        return layout;
    }

    std::string before_;
    bool set_ = false;
};

int ignoreRefusal(Display*, XErrorEvent*)
{
    return 0;
}

class TesselEditorTextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no display";
        XSetErrorHandler(ignoreRefusal);
        char pattern[] = "/tmp/tessel_editor_text_window_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string error;
        ASSERT_TRUE(ImageIOWritePNGFile(input().string(), photo_.data(), photo_.width(), photo_.height(), &error))
            << error;
    }
    void TearDown() override
    {
        stop();
        if (display_) XCloseDisplay(display_);
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void stop()
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            child_ = -1;
        }
        rest_.close();
    }

    fs::path input() const { return dir_ / "photo.png"; }
    fs::path output() const { return dir_ / "out.png"; }
    std::string printed(const char* name) const
    {
        std::ifstream in(dir_ / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the program on the text tool at one pixel a point and waits until its window is at
    // rest, wholly on the screen, with the text box ready for typing.
    bool start()
    {
        stop();
        window_.reset();
        tessel_testing::ProgramSpawn spawn{
            TESSEL_EDITOR_PATH, {"--scale", "1", "--tool", "text", "--output", output().string(), input().string()}};
        if (!rest_.openInto(spawn)) return false;
        spawn.stdoutFile = (dir_ / "stdout.txt").string();
        spawn.stderrFile = (dir_ / "stderr.txt").string();
        child_ = tessel_testing::spawnProgram(spawn);
        rest_.programStarted();
        if (child_ < 0) return false;
        if (awaitWindowOnScreen(display_, child_, rest_, window_, pointerX_, pointerY_))
            return waitUntilStill().has_value();
        ADD_FAILURE() << "no window: " << printed("stderr.txt");
        return false;
    }

    std::optional<WindowPixels> grab() const { return grabWindowPixels(display_, *window_); }
    bool awaitRest() { return rest_.awaitRest(); }
    // Everything sent so far has been handled (ProgramRestChannel::handled), the pointer where it was.
    bool handled() { return rest_.handled(display_, *window_, pointerX_, pointerY_); }
    // The picture once the window has come to rest, changed from `before` when given.
    std::optional<WindowPixels> waitUntilStill(const std::optional<WindowPixels>& before = std::nullopt)
    {
        std::optional<WindowPixels> now = handled() ? grab() : std::nullopt;
        while (now && before && now->rgb == before->rgb && awaitRest()) now = handled() ? grab() : std::nullopt;
        for (std::optional<WindowPixels> again; now; now = again) {
            // Still: the same picture twice at rest (the box's fades take a few turns).
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            again = handled() ? grab() : std::nullopt;
            if (again && again->rgb == now->rgb) return again;
        }
        return now;
    }
    void type(const std::string& text)
    {
        sendTypedText(display_, *window_, text, [this] { handled(); });
        handled();
    }
    void key(KeySym symbol, unsigned modifiers = 0)
    {
        sendKeyStroke(display_, *window_, symbol, modifiers);
        handled();
    }
    // A click whose press and release X stamps with the same time and the program reads together,
    // as a touchpad's tap or a click sent by a program comes.
    void clickOfNoLength(int x, int y)
    {
        pointerX_ = x, pointerY_ = y;
        sendPointerEvent(display_, *window_, PointerEvent::Move, x, y);
        const Time pressed = 200'000;
        sendPointerEvent(display_, *window_, PointerEvent::Press, x, y, pressed);
        sendPointerEvent(display_, *window_, PointerEvent::Release, x, y, pressed);
        handled();
    }
    // A click as a mouse makes it: pressed, then released.
    void click(int x, int y)
    {
        pointerX_ = x, pointerY_ = y;
        for (PointerEvent e : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release}) {
            sendPointerEvent(display_, *window_, e, x, y);
            handled();
        }
    }
    // Clicks the bar's right button until the program ends (a click that lands while the screen
    // still moves is not heard); its exit status.
    std::optional<int> finish()
    {
        for (int i = 0; i < kStepSeconds; ++i) {
            pointerX_ = kDoneX, pointerY_ = kBarButtonY;
            for (PointerEvent e : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release}) {
                sendPointerEvent(display_, *window_, e, kDoneX, kBarButtonY);
                handled();
            }
            if (std::optional<int> status = waitForProgramExit(child_, 1)) {
                child_ = -1;
                return status;
            }
        }
        return std::nullopt;
    }
    std::optional<TestBitmap> written() const
    {
        TestBitmap bitmap;
        std::string error;
        if (!qop_test::readImageFile(output().string(), &bitmap, &error)) return std::nullopt;
        return bitmap;
    }
    // Keeps what the window showed as a PNG in the working directory, and says where.
    static std::string keepPicture(const std::optional<WindowPixels>& pixels, const std::string& name)
    {
        if (!pixels) return "no picture of the window";
        std::vector<std::uint8_t> rgba;
        for (size_t i = 0; i < pixels->rgb.size(); i += 3)
            rgba.insert(rgba.end(), {pixels->rgb[i], pixels->rgb[i + 1], pixels->rgb[i + 2], 255});
        const fs::path path = fs::absolute("TesselEditorTextWindowTest-" + name + ".png");
        std::string error;
        if (!ImageIOWritePNGFile(path.string(), rgba.data(), size_t(pixels->width), size_t(pixels->height), &error))
            return "the picture could not be kept: " + error;
        return "the window as it was: " + path.string();
    }

    const TestBitmap photo_ = makePhoto();
    Display* display_ = nullptr;
    std::optional<Window> window_;
    int pointerX_ = kPhoneWidth / 2, pointerY_ = 20;  // where the last pointer event was sent
    ProgramRestChannel rest_{std::chrono::seconds(kStepSeconds)};
    pid_t child_ = -1;
    fs::path dir_;
};

// Each script typed into the box shows on the screen and in the written photo, where an installed
// face has it.
TEST_F(TesselEditorTextWindowTest, EveryScriptTypedShowsOnTheScreenAndInThePhoto)
{
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"Chinese", "你好世界"}, {"Japanese", "こんにちは"}, {"Korean", "안녕하세요"},
        {"Thai", "สวัสดี"},        {"Latin", "Hello"},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        if (!installedFaceHas(c.text)) {
            skipped += std::string(" ") + c.script + ": no installed face has \"" + c.text + "\";";
            continue;
        }
        ASSERT_TRUE(start());
        type(c.text);
        const std::optional<WindowPixels> typed = waitUntilStill();
        ASSERT_TRUE(typed);
        const Box ink = textInk(*typed);
        EXPECT_GT(ink.count, 150) << "the text is not drawn; " << keepPicture(typed, c.script);
        EXPECT_GT(ink.right - ink.left, 60) << keepPicture(typed, c.script);
        ASSERT_EQ(finish(), std::optional<int>(0)) << printed("stderr.txt");
        const std::optional<TestBitmap> photo = written();
        ASSERT_TRUE(photo) << "nothing written";
        EXPECT_GT(bakedTextPixels(*photo), 1500) << "the text is not in the photo";
    }
    if (!skipped.empty()) GTEST_SKIP() << "skipped (scripts/install-deps.sh installs the fonts):" << skipped;
}

// The hardware keyboard types what is pressed: "xo" is written "xo", though the box capitalises
// sentences. The on-screen keyboard's keys still do: x and o clicked there are "Xo".
TEST_F(TesselEditorTextWindowTest, TheHardwareKeyboardTypesWhatIsPressedTheOnScreenOneCapitalises)
{
    // The on-screen keys, in pixels at one a point: four 54-point rows from 352, ten 32-point units
    // across, the bottom letters a unit and a half in.
    constexpr int kOnScreenX[] = {96, 487}, kOnScreenO[] = {272, 379};
    struct Case {
        const char* name;
        bool onScreen;
    } cases[] = {{"hardware keyboard", false}, {"on-screen keyboard", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        if (c.onScreen) {
            click(kOnScreenX[0], kOnScreenX[1]);
            click(kOnScreenO[0], kOnScreenO[1]);
        } else {
            type("xo");
        }
        const std::optional<WindowPixels> typed = waitUntilStill();
        ASSERT_TRUE(typed);
        const LetterTops shown = letterTopsOnScreen(*typed);
        EXPECT_EQ(c.onScreen ? shown.capitalFirst() : shown.sameCase(), true)
            << "tops " << shown.left << " and " << shown.right << " of " << shown.height << "; "
            << keepPicture(typed, c.onScreen ? "on-screen-xo" : "hardware-xo");
        ASSERT_EQ(finish(), std::optional<int>(0)) << printed("stderr.txt");
        const std::optional<TestBitmap> photo = written();
        ASSERT_TRUE(photo) << "nothing written";
        const LetterTops baked = letterTopsInPhoto(*photo);
        EXPECT_EQ(c.onScreen ? baked.capitalFirst() : baked.sameCase(), true)
            << "tops " << baked.left << " and " << baked.right << " of " << baked.height;
    }
}

// The text box and the desktop's clipboard: Ctrl+A and Ctrl+C copy the box's text out to another
// program; Ctrl+V pastes what another program copied over the selection, and that is written.
TEST_F(TesselEditorTextWindowTest, CopyAndPasteGoThroughTheDesktopsClipboard)
{
    ASSERT_TRUE(start());
    type("abc");
    key(XK_a, ControlMask);
    key(XK_c, ControlMask);
    EXPECT_EQ(clipboardText(display_), std::optional<std::string>("abc")) << "Ctrl+C copied nothing out";

    const ClipboardOwner other("Wxyz");
    ASSERT_TRUE(other.owns());
    key(XK_a, ControlMask);
    key(XK_v, ControlMask);
    const std::optional<WindowPixels> pasted = waitUntilStill();
    ASSERT_TRUE(pasted);
    // Copied out again: the box holds what was pasted, in place of what was selected.
    key(XK_a, ControlMask);
    key(XK_c, ControlMask);
    EXPECT_EQ(clipboardText(display_), std::optional<std::string>("Wxyz")) << keepPicture(pasted, "pasted");
    ASSERT_EQ(finish(), std::optional<int>(0)) << printed("stderr.txt");
    const std::optional<TestBitmap> photo = written();
    ASSERT_TRUE(photo) << "nothing written";
    EXPECT_GT(bakedTextPixels(*photo), 1500) << "the pasted text is not in the photo";
}

// Shortcuts go by the key, in any layout: under a Russian or a Greek layout the keys where a US
// keyboard has A and C are "ф" and "с", "α" and "ψ", and with Ctrl they still select all and copy
// (before, they typed those letters and copied nothing). Alt with a key types nothing either.
TEST_F(TesselEditorTextWindowTest, ShortcutsGoByTheKeyInEveryLayoutAndTypeNothing)
{
    if (!KeyboardLayout::settable()) GTEST_SKIP() << "no setxkbmap (scripts/install-deps.sh installs x11-xkb-utils)";
    struct Case {
        const char* layout;
        const char* text;
    } cases[] = {{"us", "hello there"}, {"ru", "привет мир"}, {"gr", "γεια σου"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const KeyboardLayout layout(c.layout);
        ASSERT_TRUE(layout.set()) << "setxkbmap " << c.layout << " failed";
        ASSERT_TRUE(start());
        type(c.text);
        ASSERT_TRUE(sendKeyStrokeAt(display_, *window_, "AB02", Mod1Mask));     // Alt and the key of X
        ASSERT_TRUE(sendKeyStrokeAt(display_, *window_, "AC01", ControlMask));  // Ctrl and the key of A
        ASSERT_TRUE(sendKeyStrokeAt(display_, *window_, "AB03", ControlMask));  // Ctrl and the key of C
        ASSERT_TRUE(handled());
        EXPECT_EQ(clipboardText(display_), std::optional<std::string>(c.text))
            << keepPicture(grab(), std::string("shortcuts-") + c.layout);
        stop();
    }
}

// Letters typed just before a modifier goes down, read by the program in one batch with that press
// (it was busy: here stopped while the X server queued them), are typed, whichever modifier it is:
// whether a key is a command goes by that key's own event, not by the state after the batch
// (before, a Ctrl press in the same batch lost every letter).
TEST_F(TesselEditorTextWindowTest, LettersReadInOneBatchWithAModifierPressAreAllTyped)
{
    struct Case {
        const char* name;
        KeySym modifier;
    } cases[] = {{"Ctrl", XK_Control_L}, {"Alt", XK_Alt_L}, {"Shift", XK_Shift_L}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        movePointerThroughTheServer(display_, *window_, pointerX_, pointerY_);
        ASSERT_TRUE(handled());
        std::vector<ServerKey> batch;
        for (const KeySym letter : {XK_h, XK_e, XK_l, XK_l, XK_o}) batch.insert(batch.end(), {{letter, true}, {letter, false}});
        batch.push_back({c.modifier, true});
        ASSERT_EQ(kill(child_, SIGSTOP), 0);
        sendKeysThroughTheServer(display_, batch);
        XSync(display_, False);
        ASSERT_EQ(kill(child_, SIGCONT), 0);
        ASSERT_TRUE(handled());
        sendKeysThroughTheServer(display_, {{c.modifier, false}});
        ASSERT_TRUE(handled());
        key(XK_a, ControlMask);
        key(XK_c, ControlMask);
        EXPECT_EQ(clipboardText(display_), std::optional<std::string>("hello")) << keepPicture(grab(), std::string("batch-") + c.name);
        stop();
    }
}

// Ctrl+A shows the whole text selected in the frame after the key, not at some later key.
TEST_F(TesselEditorTextWindowTest, SelectAllIsDrawnAtOnce)
{
    const std::array<int, 3> highlight = {179, 214, 255};
    ASSERT_TRUE(start());
    type("hello there");
    const std::optional<WindowPixels> typed = waitUntilStill();
    ASSERT_TRUE(typed);
    const Box letters = textInk(*typed);
    ASSERT_FALSE(letters.empty()) << keepPicture(typed, "hello");
    key(XK_a, ControlMask);
    const std::optional<WindowPixels> selected = grab();
    ASSERT_TRUE(selected);
    const Box shown = pixelsOfColour(*selected, highlight, 3);
    ASSERT_GT(shown.count, 400) << "the selection is not drawn; " << keepPicture(selected, "select-all");
    EXPECT_LE(shown.left, letters.left + 4) << keepPicture(selected, "select-all");
    EXPECT_GE(shown.right, letters.right - 4) << keepPicture(selected, "select-all");
}

// A line pasted into the empty box, wider than the box: the caret stands after its last
// character, on the last line it wraps into (before, it stood as many characters in as the paste
// was longer than the placeholder, "Pa|sted ...").
TEST_F(TesselEditorTextWindowTest, APasteWiderThanTheBoxLeavesTheCaretAtItsEnd)
{
    ASSERT_TRUE(start());
    const ClipboardOwner other("Pasted from another program, wider than the box");
    ASSERT_TRUE(other.owns());
    key(XK_v, ControlMask);
    std::optional<WindowPixels> pasted;
    Box caret, ink;
    // The caret holds steady half a second after a change, then blinks: looked for a while.
    for (int i = 0; i < 20 && caret.empty(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pasted = handled() ? grab() : std::nullopt;
        ASSERT_TRUE(pasted);
        caret = caretPixels(*pasted);
        ink = textInk(*pasted);
    }
    ASSERT_FALSE(caret.empty()) << "no caret; " << keepPicture(pasted, "paste");
    ASSERT_FALSE(ink.empty()) << keepPicture(pasted, "paste");
    EXPECT_GT(ink.bottom - ink.top, (caret.bottom - caret.top) * 3 / 2) << "the paste did not wrap";
    // No ink after the caret on its line, and no line below it.
    long after = 0;
    for (int y = caret.top; y <= caret.bottom; ++y)
        for (int x = caret.right + 2; x < pasted->width; ++x) {
            const std::uint8_t* p = &pasted->rgb[(size_t(y) * size_t(pasted->width) + size_t(x)) * 3];
            after += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    EXPECT_EQ(after, 0) << "text after the caret; " << keepPicture(pasted, "paste");
    EXPECT_GE(caret.bottom, ink.bottom - 2) << "the caret is not on the last line; " << keepPicture(pasted, "paste");
}

// A line of 1000 characters typed in steps: at each step the status band above the navigation bar
// is as it was (no line drawn there) and the text begins below the canvas's top edge, not cut off
// behind the bar; it ends above the keyboard's bar.
TEST_F(TesselEditorTextWindowTest, ALongLineTypedStaysBelowTheNavigationBar)
{
    const std::string words = "the quick brown fox jumps over the lazy dog ";
    std::string line;
    while (line.size() < 1000) line += words;
    line.resize(1000);
    ASSERT_TRUE(start());
    type(line.substr(0, 20));
    const std::optional<WindowPixels> first = waitUntilStill();
    ASSERT_TRUE(first);
    // The status band above the bar (whose title changes as the text does).
    const size_t barBytes = size_t(kStatusBand) * size_t(first->width) * 3;
    for (size_t at = 20; at < line.size(); at += 98) {
        type(line.substr(at, 98));
        const std::optional<WindowPixels> typed = waitUntilStill();
        ASSERT_TRUE(typed);
        const std::string name = "long-line-" + std::to_string(std::min(line.size(), at + 98));
        const auto differs =
            std::mismatch(first->rgb.begin(), first->rgb.begin() + std::ptrdiff_t(barBytes), typed->rgb.begin());
        const size_t pixel = size_t(differs.first - first->rgb.begin()) / 3;
        EXPECT_EQ(pixel * 3, barBytes) << "drawn over the status band at " << at + 98 << " characters, first at ("
                                       << pixel % size_t(first->width) << ", " << pixel / size_t(first->width) << "); "
                                       << keepPicture(typed, name);
        const Box ink = textInk(*typed);
        ASSERT_FALSE(ink.empty()) << keepPicture(typed, name);
        EXPECT_GT(ink.top, kCanvasTop + 1) << "cut off behind the bar; " << keepPicture(typed, name);
        EXPECT_LT(ink.bottom, kCanvasBottom - 1) << keepPicture(typed, name);
    }
}

// A click released in the turn it was pressed (a touchpad's tap) before the first letter puts the
// caret there, and typing goes on there: the photo is the one of the text typed in that order.
TEST_F(TesselEditorTextWindowTest, AClickOfNoLengthPlacesTheCaret)
{
    ASSERT_TRUE(start());
    type("XABC");
    ASSERT_EQ(finish(), std::optional<int>(0)) << printed("stderr.txt");
    const std::optional<TestBitmap> typedInOrder = written();
    ASSERT_TRUE(typedInOrder);
    fs::remove(output());

    ASSERT_TRUE(start());
    type("ABC");
    const std::optional<WindowPixels> typed = waitUntilStill();
    ASSERT_TRUE(typed);
    const Box ink = textInk(*typed);
    ASSERT_FALSE(ink.empty()) << keepPicture(typed, "ABC");
    clickOfNoLength(ink.left + 1, (ink.top + ink.bottom) / 2);
    type("X");
    const std::optional<WindowPixels> clicked = waitUntilStill();
    ASSERT_EQ(finish(), std::optional<int>(0)) << printed("stderr.txt");
    const std::optional<TestBitmap> afterClick = written();
    ASSERT_TRUE(afterClick);
    bool same = afterClick->width() == typedInOrder->width() && afterClick->height() == typedInOrder->height();
    for (size_t y = 0; same && y < afterClick->height(); ++y)
        for (size_t x = 0; same && x < afterClick->width(); ++x) {
            const QopColor_t a = afterClick->at(x, y), b = typedInOrder->at(x, y);
            same = std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
        }
    EXPECT_TRUE(same) << "the photo is not the one of \"XABC\"; " << keepPicture(clicked, "clicked");
}

// Shift and an arrow select the last letters; the selection shows behind their glyphs, in the
// colour a text field shows it in.
TEST_F(TesselEditorTextWindowTest, AShiftArrowSelectionIsDrawnBehindItsGlyphs)
{
    const std::array<int, 3> highlight = {179, 214, 255};
    ASSERT_TRUE(start());
    type("ABCDEF");
    const std::optional<WindowPixels> typed = waitUntilStill();
    ASSERT_TRUE(typed);
    EXPECT_EQ(pixelsOfColour(*typed, highlight, 3).count, 0) << keepPicture(typed, "unselected");
    const Box letters = textInk(*typed);
    ASSERT_FALSE(letters.empty());
    for (int i = 0; i < 3; ++i) key(XK_Left, ShiftMask);
    const std::optional<WindowPixels> selected = waitUntilStill(typed);
    ASSERT_TRUE(selected) << "nothing changed";
    const Box shown = pixelsOfColour(*selected, highlight, 3);
    ASSERT_GT(shown.count, 200) << "the selection is not drawn; " << keepPicture(selected, "selected");
    // Behind "DEF": the right half of the letters, their height.
    EXPECT_GT(shown.left, (letters.left + letters.right) / 2 - 4) << keepPicture(selected, "selected");
    EXPECT_NEAR(shown.right, letters.right, 6) << keepPicture(selected, "selected");
    EXPECT_LE(shown.top, letters.top + 2);
    EXPECT_GE(shown.bottom, letters.bottom - 2);
    // The glyphs of "DEF" are drawn over it: most of their white shows there still.
    auto whiteWithin = [&](const WindowPixels& pixels) {
        long n = 0;
        for (int y = shown.top; y <= shown.bottom; ++y)
            for (int x = shown.left; x <= shown.right; ++x) {
                const std::uint8_t* p = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
                n += p[0] > 235 && p[1] > 235 && p[2] > 235;
            }
        return n;
    };
    EXPECT_GT(whiteWithin(*selected), whiteWithin(*typed) * 2 / 3) << "the glyphs are not over it";
    stop();
}

}  // namespace

}  // namespace tessel

// The window on a real display: it opens on Overall, each section shows its panel, a colour
// chosen in a well reaches the store and the preview, Reset and theme files through answered
// dialogs, a whole export into a project tree with the controls disabled while it runs, Save and
// Apply writing the theme shown whatever else wrote the store, and an alert before the end when
// the store fails; with the window's own dialogs, a refused export folder's alert answered before
// the chooser comes back, and Ctrl+Q during an export that ends before it is answered. Screenshots of each panel and of the
// export go to the build tree for people; nothing compares them.

#include <gtest/gtest.h>

#include <gtkmm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "Export/QZBundleFormat.h"
#include "Model/QZThemeDatabase.h"
#include "GTK/QZCustomizerWindow.h"
#include "GTK/QZGtkDialogs.h"
#include "GTK/QZGtkExportView.h"
#include "GTK/QZGtkStoreFailure.h"
#include "GTK/QZSubViewsEnabled.h"
#include "support/QZAppFakes.h"
#include "support/QZThemeStoreFixture.h"

// X11 last: its macros (None, Status) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

namespace fs = std::filesystem;

namespace customizer {
namespace {

using namespace customizer::testing;

// Runs the main loop for a while, so layout, drawing and the fades happen.
void pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, false)) {}
        g_usleep(5000);
    }
}

// Runs the main loop until the condition holds or the seconds pass; answers the condition.
bool pumpUntil(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, false)) {}
        g_usleep(5000);
    }
    return done();
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

void screenshot(Gtk::Widget& window, const std::string& name)
{
    fs::create_directories(TESSEL_CUSTOMIZER_SCREENSHOTS_DIR);
    // A loaded machine may take a while to map and draw the window.
    GskRenderNode* node = nullptr;
    int width = 0, height = 0;
    for (int attempt = 0; attempt < 100 && !node; ++attempt) {
        width = window.get_width();
        height = window.get_height();
        if (window.get_mapped() && width > 0) {
            auto paintable = Gtk::WidgetPaintable::create(window);
            GtkSnapshot* snapshot = gtk_snapshot_new();
            gdk_paintable_snapshot(GDK_PAINTABLE(paintable->gobj()), GDK_SNAPSHOT(snapshot), width, height);
            node = gtk_snapshot_free_to_node(snapshot);
        }
        if (!node) pump(100);
    }
    ASSERT_NE(node, nullptr) << name;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gsk_render_node_draw(node, cr);
    cairo_destroy(cr);
    const std::string path = std::string(TESSEL_CUSTOMIZER_SCREENSHOTS_DIR) + "/" + name + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    gsk_render_node_unref(node);
}

class QZCustomizerWindowSmokeTest : public QZThemeStoreTest {
protected:
    QZCustomizerWindowSmokeTest()
        : resources_("TESSEL_CUSTOMIZER_RESOURCES", std::string(TESSEL_CUSTOMIZER_RESOURCES_DIR)),
          config_("XDG_CONFIG_HOME", home_ / "config"), manager_(start())
    {
    }
    void SetUp() override
    {
        static Glib::RefPtr<Gtk::Application> application = Gtk::Application::create("org.tessel.SDKCustomizerTests");
        if (!gtk_init_check()) GTEST_SKIP() << "no display";
        window_ = std::make_unique<QZCustomizerWindow>(*manager_, TESSEL_CUSTOMIZER_RESOURCES_DIR,
                                                       QZDefaultExportRunner(TESSEL_CUSTOMIZER_RESOURCES_DIR),
                                                       windowsOwnDialogs_ ? nullptr : &dialogs_);
        window_->present();
        pump(400);
    }
    // What a click on the button sends; a person cannot click a disabled one.
    static void click(Gtk::Widget& widget)
    {
        auto* button = dynamic_cast<Gtk::Button*>(&widget);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->is_sensitive());
        g_signal_emit_by_name(button->gobj(), "clicked");
    }
    Gtk::Widget& outlet(const char* name) { return *window_->masterView().outlet(name); }
    // Selects the row, then waits for both fades (on the window's frame clock): the old panel
    // gone, the new one fully shown.
    void showSection(size_t row)
    {
        window_->masterView().clickRow(row);
        const bool faded = pumpUntil(
            [this] {
                int panels = 0;
                for (Gtk::Widget* child = outlet("configurationContainerView").get_first_child(); child;
                     child = child->get_next_sibling())
                    ++panels;
                return panels == 1 && window_->currentControls().widget().get_opacity() == 1.0;
            },
            60);
        EXPECT_TRUE(faded) << "section " << row;
        pump(100);  // drawn
    }

    void TearDown() override
    {
        if (!window_) return;
        window_->close();
        window_.reset();
        pump(50);
    }

    QZScopedEnvironment resources_;
    QZScopedEnvironment config_;
    std::unique_ptr<QZCustomizationDataManager> manager_;
    QZScriptedDialogs dialogs_;
    bool windowsOwnDialogs_ = false;  // the real alerts and choosers in place of the scripted ones
    std::unique_ptr<QZCustomizerWindow> window_;
};

TEST_F(QZCustomizerWindowSmokeTest, OpensOnOverallAndShowsEachSection)
{
    EXPECT_EQ(window_->masterViewController().selectedRow(), 0u);
    screenshot(*window_, "1-Overall");
    for (size_t row = 1; row < kQZConfigSections.size(); ++row) {
        showSection(row);
        EXPECT_EQ(window_->masterViewController().selectedRow(), row);
        screenshot(*window_, std::to_string(row + 1) + "-" + kQZConfigSections[row].name);
    }
}

// The pixels the X server shows of a widget's box (RGB), as a person sees them.
std::vector<int> pixelsOnScreen(Display* display, Window window, Gtk::Widget& widget, Gtk::Widget& top)
{
    double x = 0, y = 0;
    widget.translate_coordinates(top, 0, 0, x, y);
    const int width = widget.get_width(), height = widget.get_height();
    XImage* image = XGetImage(display, window, int(x), int(y), unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<int> rgb;
    if (!image) return rgb;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(image, column, row);
            rgb.insert(rgb.end(), {int((value >> 16) & 255), int((value >> 8) & 255), int(value & 255)});
        }
    XDestroyImage(image);
    return rgb;
}

double meanDifference(const std::vector<int>& a, const std::vector<int>& b)
{
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / double(a.size());
}

// A click on either logo radio, by the X server's pointer on the radio as drawn, shows that one
// checked on the screen and the other not, and stores the choice. What a checked and an unchecked
// radio look like is read from the window as it opens (White logo chosen), whatever the theme.
TEST_F(QZCustomizerWindowSmokeTest, TheLogoRadioClickedShowsChecked)
{
    GdkSurface* surface = window_->get_surface() ? window_->get_surface()->gobj() : nullptr;
    if (!surface || !GDK_IS_X11_SURFACE(surface)) GTEST_SKIP() << "not on X11";
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    Display* display = connection.get();
    int events = 0, errors = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &events, &errors, &major, &minor)) GTEST_SKIP() << "no XTEST";
    const Window xid = gdk_x11_surface_get_xid(surface);
    showSection(1);
    auto radio = [this](const char* outlet) { return window_->currentControls().checkNamed(outlet); };
    ASSERT_TRUE(radio("tesselIsBlack") && radio("tesselIsWhite"));
    ASSERT_FALSE(start()->overallAppearance().usesBlackTesselLogo());
    // The round indicator is the check button's first child.
    auto indicator = [&](const char* outlet) {
        return pixelsOnScreen(display, xid, *radio(outlet)->get_first_child(), *window_);
    };
    auto pointerTo = [&](int x, int y) {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XSync(display, False);
        pump(100);
    };
    auto offTheWindow = [&] {
        pointerTo(DisplayWidth(display, DefaultScreen(display)) - 1,
                  DisplayHeight(display, DefaultScreen(display)) - 1);
    };
    offTheWindow();
    pump(200);
    const std::vector<int> checked = indicator("tesselIsWhite"), unchecked = indicator("tesselIsBlack");
    ASSERT_GT(meanDifference(checked, unchecked), 10) << "the two looks cannot be told apart";

    for (bool black : {true, false, true}) {
        SCOPED_TRACE(black ? "Black logo" : "White logo");
        Gtk::Widget& target = *radio(black ? "tesselIsBlack" : "tesselIsWhite")->get_first_child();
        double x = 0, y = 0;
        target.translate_coordinates(*window_, target.get_width() / 2.0, target.get_height() / 2.0, x, y);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, xid, DefaultRootWindow(display), int(x), int(y), &rootX, &rootY, &child);
        pointerTo(rootX, rootY);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        pump(80);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        pump(100);
        offTheWindow();  // no hover on the radios
        pump(300);
        screenshot(*window_, std::string("logo-radios-") + (black ? "black" : "white"));
        const std::vector<int> blackLook = indicator("tesselIsBlack"), whiteLook = indicator("tesselIsWhite");
        EXPECT_LT(meanDifference(black ? blackLook : whiteLook, checked), 3) << "the chosen radio is not drawn checked";
        EXPECT_LT(meanDifference(black ? whiteLook : blackLook, unchecked), 3)
            << "the other radio is not drawn unchecked";
        EXPECT_EQ(start()->overallAppearance().usesBlackTesselLogo(), black);
    }
}

TEST_F(QZCustomizerWindowSmokeTest, AChosenColourReachesTheStoreAndThePreview)
{
    showSection(5);
    QZGtkPanelControls& handles = window_->currentControls();
    const auto before = handles.paintable("knobImageView");
    ASSERT_TRUE(before);
    const NSColorPtr chosen = NSColor::colorWithCalibratedRed(1, 0, 0, 1);
    handles.chooseColor("handleColorWell", chosen);
    pump(50);
    EXPECT_TRUE(start()->overallAppearance().handleColor()->isEqual(*chosen));
    EXPECT_NE(handles.paintable("knobImageView"), before);
}

TEST_F(QZCustomizerWindowSmokeTest, ResetAsksFirstThenRestoresEveryDefaultInThePanelOnShow)
{
    showSection(5);
    const NSColorPtr red = NSColor::colorWithCalibratedRed(1, 0, 0, 1);
    window_->currentControls().chooseColor("handleColorWell", red);
    const auto redKnob = window_->currentControls().paintable("knobImageView");

    dialogs_.confirmationAnswers = {false, true};
    click(outlet("resetButton"));
    pump(50);
    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    EXPECT_EQ(dialogs_.confirmations[0].title, "Are You Sure?");
    EXPECT_TRUE(start()->overallAppearance().handleColor()->isEqual(*red));

    click(outlet("resetButton"));
    pump(50);
    EXPECT_TRUE(start()->overallAppearance() == defaults());
    QZGtkPanelControls& handles = window_->currentControls();
    EXPECT_TRUE(handles.wellColor("handleColorWell")->isEqual(*defaults().handleColor()));
    EXPECT_NE(handles.paintable("knobImageView"), redKnob);
}

TEST_F(QZCustomizerWindowSmokeTest, ARefusedThemeFileIsToldAndAValidOneShowsAtOnce)
{
    showSection(5);
    const fs::path broken = home_.path() / "broken.tslcst", good = home_.path() / "good.tslcst";
    writeFile(broken, "not a theme");
    const NSColorPtr teal = NSColor::colorWithCalibratedRed(0, 0.5, 0.5, 1);
    manager_->overallAppearance().setValueForKey(teal, "handleColor");
    manager_->save();
    dialogs_.chooserAnswers = {good.string()};
    click(window_->saveButton());
    ASSERT_TRUE(fs::exists(good));
    manager_->resetAllKeys();
    window_->masterViewController().currentViewController()->setupControls();

    dialogs_.chooserAnswers = {broken.string(), std::nullopt};
    click(window_->openButton());
    pump(50);
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, kQZNotAThemeFileTitle);
    EXPECT_NE(dialogs_.alerts[0].text.find(kQZInvalidCustomizationFileText), std::string::npos);
    EXPECT_TRUE(start()->overallAppearance() == defaults());
    EXPECT_EQ(readFile(broken), "not a theme");

    const auto knob = window_->currentControls().paintable("knobImageView");
    dialogs_.chooserAnswers = {good.string()};
    click(window_->openButton());
    pump(50);
    EXPECT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_TRUE(window_->currentControls().wellColor("handleColorWell")->isEqual(*teal));
    EXPECT_NE(window_->currentControls().paintable("knobImageView"), knob);
}

// An application's folder as the chooser gives it: the folder that holds its program and the
// editor's bundle.
class QZCustomizerWindowExportTest : public QZCustomizerWindowSmokeTest {
protected:
    QZCustomizerWindowExportTest()
    {
        fs::create_directories(host_);
        writeFile(host_ / "photo-app", "#!/bin/sh\n");
        fs::permissions(host_ / "photo-app", fs::perms::owner_all);
        makeEditorApplication(host_);
    }
    fs::path bundle() const { return host_ / "TesselSDKResources.bundle"; }
    void exportThroughTheWindow()
    {
        dialogs_.chooserAnswers = {host_.string()};
        click(outlet("applyButton"));
    }
    bool waitForExport()
    {
        return pumpUntil([this] { return !window_->appDelegate().isExporting(); }, 300);
    }

    fs::path host_ = home_.path() / "PhotoApp";
};

TEST_F(QZCustomizerWindowExportTest, TheControlsAreDisabledWhileTheWholeBundleIsWritten)
{
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", std::string("/bin/true"));
    exportThroughTheWindow();
    ASSERT_TRUE(window_->appDelegate().isExporting());
    ASSERT_NE(window_->masterView().exportView(), nullptr);
    for (Gtk::Widget* action : {&window_->openButton(), &window_->saveButton(), &window_->exportButton()})
        EXPECT_FALSE(action->get_sensitive());
    for (const char* name : {"applyButton", "resetButton", "compressPNGsButton", "compressHelpButton"})
        EXPECT_FALSE(outlet(name).get_sensitive()) << name;
    // The list and the panel stay in place, out of reach under the progress.
    for (const char* name : {"tableView", "configurationContainerView"}) {
        EXPECT_TRUE(outlet(name).get_visible()) << name;
        EXPECT_FALSE(outlet(name).get_sensitive()) << name;
    }
    pump(1000);  // some progress to see
    screenshot(*window_, "7-Export");

    ASSERT_TRUE(waitForExport());
    EXPECT_EQ(window_->masterView().exportView(), nullptr);
    for (Gtk::Widget* action : {&window_->openButton(), &window_->saveButton(), &window_->exportButton()})
        EXPECT_TRUE(action->get_sensitive());
    for (const char* name : {"applyButton", "resetButton", "compressPNGsButton", "compressHelpButton"})
        EXPECT_TRUE(outlet(name).get_sensitive()) << name;
    for (const char* name : {"tableView", "configurationContainerView"}) {
        EXPECT_TRUE(outlet(name).get_visible()) << name;
        EXPECT_TRUE(outlet(name).get_sensitive()) << name;
    }
    ASSERT_EQ(dialogs_.alerts.size(), 1u);  // a clear end, naming where the bundle went
    EXPECT_EQ(dialogs_.alerts[0].title, kQZExportedTitle);
    EXPECT_EQ(dialogs_.alerts[0].text, bundle().string());
    EXPECT_EQ(readFile(bundle() / "Status.plist"), QZStatusPropertyList(CompletedStatus));
    EXPECT_TRUE(fs::exists(bundle() / "Colors.plist"));
    EXPECT_TRUE(fs::exists(bundle() / "navBar@2x.png"));
}

TEST_F(QZCustomizerWindowExportTest, AMissingCompressorLeavesTheImagesUncompressedAndSaysSo)
{
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", (home_ / "no-such-compressor"));
    exportThroughTheWindow();
    ASSERT_TRUE(waitForExport());
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, kQZUncompressedTitle);
    EXPECT_EQ(readFile(bundle() / "Status.plist"), QZStatusPropertyList(UncompressedStatus));
}

// Something else writes the store under the window (an older customizer, a script): Save... and
// Apply to Project from the window both write the theme it shows, and the store holds it too.
TEST_F(QZCustomizerWindowExportTest, SaveAndApplyWriteTheThemeTheWindowShowsWhateverElseWroteTheStore)
{
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", std::string("/bin/true"));
    showSection(5);
    const NSColorPtr magenta = NSColor::colorWithCalibratedRed(1, 0, 1, 1),
                     green = NSColor::colorWithCalibratedRed(0, 1, 0, 1);
    window_->currentControls().chooseColor("handleColorWell", magenta);
    pump(50);
    const OverallAppearance shown = manager_->overallAppearance();
    {
        // The colour the window set, one it never touched, one taken away, and a flag.
        auto other = start();
        OverallAppearance& theirs = other->overallAppearance();
        theirs.setValueForKey(green, "handleColor");
        theirs.setValueForKey(green, "accentGradientTopColor");
        theirs.setValue(QZAttribute::navBarColor, QZAttributeValue());
        theirs.setValue(QZAttribute::useNoise, !shown.useNoise());
        other->save();
    }
    const fs::path file = home_.path() / "shown.tslcst";
    dialogs_.chooserAnswers = {file.string()};
    click(window_->saveButton());
    exportThroughTheWindow();
    ASSERT_TRUE(waitForExport());

    std::string error;
    const std::optional<OverallAppearance> saved = QZReadThemeFile(file.string(), &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_TRUE(*saved == shown) << "the file holds what the window does not show";
    EXPECT_TRUE(saved->handleColor()->isEqual(*magenta));
    EXPECT_TRUE(window_->currentControls().wellColor("handleColorWell")->isEqual(*saved->handleColor()));
    EXPECT_EQ(readFile(bundle() / "Colors.plist"), QZColorsPropertyList(*saved)) << "the file and the export differ";
    EXPECT_TRUE(start()->overallAppearance() == shown) << "the store holds another theme";
}

// How far a colour lies from the blends of two others (the anti-aliased edges of text on a backing).
double offTheBlend(const int* rgb, const std::array<int, 3>& from, const std::array<int, 3>& to)
{
    double along = 0, length = 0;
    for (int c = 0; c < 3; ++c) {
        along += double(rgb[c] - from[c]) * (to[c] - from[c]);
        length += double(to[c] - from[c]) * (to[c] - from[c]);
    }
    const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0;
    double distance = 0;
    for (int c = 0; c < 3; ++c) {
        const double blend = from[c] + t * (to[c] - from[c]);
        distance += (rgb[c] - blend) * (rgb[c] - blend);
    }
    return std::sqrt(distance);
}

// The progress lines read on a backing of their own: on the screen, their texts are white on that
// backing alone, whatever vivid preview lies under the dimming.
TEST_F(QZCustomizerWindowExportTest, TheProgressLinesAreDrawnOnTheirOwnBacking)
{
    GdkSurface* surface = window_->get_surface() ? window_->get_surface()->gobj() : nullptr;
    if (!surface || !GDK_IS_X11_SURFACE(surface)) GTEST_SKIP() << "not on X11";
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    if (!connection) GTEST_SKIP() << "no display connection";
    const Window xid = gdk_x11_surface_get_xid(surface);
    // Every colour of the theme magenta: a preview seen through the lines would tint them.
    for (const QZAttributeDescription& d : QZAppearanceAttributes())
        if (d.kind == QZAttributeKind::Color)
            manager_->overallAppearance().setValue(d.attribute, NSColor::colorWithCalibratedRed(1, 0, 1, 1));
    manager_->save();
    window_->masterViewController().currentViewController()->setupControls();
    pump(300);
    // A slow compressor holds the export on its lines long enough to look at them.
    const fs::path slow = home_.path() / "slow-compressor";
    writeFile(slow, "#!/bin/sh\nsleep 0.05\n");
    fs::permissions(slow, fs::perms::owner_all);
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", slow.string());
    exportThroughTheWindow();
    QZGtkExportView* progress = window_->masterView().exportView();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return progress->outlet("compressingStatusLabel")->get_visible() &&
                                       !dynamic_cast<Gtk::Label&>(*progress->outlet("compressingStatusLabel"))
                                            .get_text()
                                            .empty(); },
                          120))
        << "no compression under way";
    pump(500);
    screenshot(*window_, "7-Export-progress");

    const std::vector<int> backing = pixelsOnScreen(connection.get(), xid, progress->lines(), *window_);
    ASSERT_FALSE(backing.empty());
    // The backing's own colour, inside its padding at the left, halfway down.
    const int width = progress->lines().get_width(), height = progress->lines().get_height();
    const int* plain = &backing[size_t(3 * ((height / 2) * width + 4))];
    const std::array<int, 3> backingColour{plain[0], plain[1], plain[2]}, white{255, 255, 255};
    for (const char* name : {"savingImagesLabel", "savingStatusLabel", "compressingPNGSLabel", "compressingStatusLabel"}) {
        SCOPED_TRACE(name);
        Gtk::Widget& line = *progress->outlet(name);
        ASSERT_TRUE(line.get_visible());
        const std::vector<int> pixels = pixelsOnScreen(connection.get(), xid, line, *window_);
        ASSERT_FALSE(pixels.empty());
        int tinted = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (offTheBlend(&pixels[i], backingColour, white) > 12) ++tinted;
        EXPECT_EQ(tinted, 0) << "pixels of the line are neither its text nor its backing";
    }
    ASSERT_TRUE(waitForExport());
}

// Closing the window during an export asks first; stopping leaves the bundle as it was and closes,
// keeping lets the export finish with the window open.
TEST_F(QZCustomizerWindowExportTest, ClosingDuringAnExportAsksAndStoppingLeavesTheBundleAsItWas)
{
    // A compressor slow enough that the export is still running when the window is closed.
    const fs::path slow = home_.path() / "slow-compressor";
    writeFile(slow, "#!/bin/sh\nsleep 0.05\n");
    fs::permissions(slow, fs::perms::owner_all);
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", slow.string());
    const std::map<std::string, std::string> before = snapshot(bundle());

    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "kept");
        exportThroughTheWindow();
        ASSERT_TRUE(window_->appDelegate().isExporting());
        pump(500);
        dialogs_.confirmationAnswers = {stop};
        window_->close();
        pump(50);
        ASSERT_FALSE(dialogs_.confirmations.empty());
        EXPECT_EQ(dialogs_.confirmations.back().title, kQZCloseDuringExportTitle);
        EXPECT_NE(dialogs_.confirmations.back().text.find("left as it was"), std::string::npos);
        if (!stop) {
            EXPECT_TRUE(window_->get_visible());
            ASSERT_TRUE(waitForExport());
            EXPECT_EQ(readFile(bundle() / "Status.plist"), QZStatusPropertyList(CompletedStatus));
            fs::remove_all(bundle());
            makeEditorApplication(host_);
        } else {
            ASSERT_TRUE(waitForExport());
            pump(50);
            EXPECT_FALSE(window_->get_visible());
            EXPECT_EQ(snapshot(bundle()), before);
            EXPECT_EQ(entriesOf(host_), (std::set<std::string>{"TesselSDKResources.bundle", "photo-app"}));
        }
    }
    ASSERT_EQ(dialogs_.alerts.size(), 1u);  // the kept export's end; the stopped one said nothing more
    EXPECT_EQ(dialogs_.alerts[0].title, kQZExportedTitle);
}

// The window with its own alerts and choosers, answered as a person would: by the X server's
// pointer on the buttons as drawn.
class QZCustomizerWindowRealDialogsTest : public QZCustomizerWindowSmokeTest {
protected:
    QZCustomizerWindowRealDialogsTest() { windowsOwnDialogs_ = true; }
    void SetUp() override
    {
        QZCustomizerWindowSmokeTest::SetUp();
        if (IsSkipped()) return;
        GdkSurface* surface = window_->get_surface() ? window_->get_surface()->gobj() : nullptr;
        if (!surface || !GDK_IS_X11_SURFACE(surface)) GTEST_SKIP() << "not on X11";
        display_ = XOpenDisplay(nullptr);
        int events = 0, errors = 0, major = 0, minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &events, &errors, &major, &minor)) GTEST_SKIP() << "no XTEST";
    }
    void TearDown() override
    {
        QZCustomizerWindowSmokeTest::TearDown();
        if (display_) XCloseDisplay(display_);
        // The window made its choosers through GTK's C interface: the C++ wrappers list_toplevels
        // made of them are the test's, and each holds its dialog until it is deleted.
        for (Gtk::Window* wrapper : chooserWrappers_) delete wrapper;
        chooserWrappers_.clear();
    }

    static bool shown(Gtk::Window& window)
    {
        return window.get_visible() && window.get_mapped() && window.get_width() > 0;
    }
    std::vector<Gtk::Window*> shownAlerts()
    {
        std::vector<Gtk::Window*> alerts;
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (GTK_IS_MESSAGE_DIALOG(window->gobj()) && shown(*window)) alerts.push_back(window);
        return alerts;
    }
    // The chooser's own window (GTK's file chooser dialog, as the native chooser shows it here).
    Gtk::Window* shownChooser()
    {
        Gtk::Window* found = nullptr;
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (GTK_IS_FILE_CHOOSER_DIALOG(window->gobj())) {
                chooserWrappers_.insert(window);
                if (!found && shown(*window)) found = window;
            }
        return found;
    }
    std::set<Gtk::Window*> chooserWrappers_;
    static Gtk::Widget* buttonLabelled(Gtk::Widget& root, const std::string& label)
    {
        for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
            if (GTK_IS_BUTTON(child->gobj()) && child->is_drawable()) {
                const char* text = gtk_button_get_label(GTK_BUTTON(child->gobj()));
                std::string shownText = text ? text : "";
                std::erase(shownText, '_');  // the mnemonic's mark
                if (shownText == label) return child;
            }
            if (Gtk::Widget* found = buttonLabelled(*child, label)) return found;
        }
        return nullptr;
    }
    static Gtk::Label* labelWithText(Gtk::Widget& root, const std::string& text)
    {
        for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
            if (auto* label = dynamic_cast<Gtk::Label*>(child); label && label->get_text().raw() == text) return label;
            if (Gtk::Label* found = labelWithText(*child, text)) return found;
        }
        return nullptr;
    }
    // Where the widget's centre is on the screen.
    std::pair<int, int> onScreen(Gtk::Widget& widget)
    {
        Gtk::Native* native = widget.get_native();
        double x = 0, y = 0, surfaceX = 0, surfaceY = 0;
        widget.translate_coordinates(*dynamic_cast<Gtk::Widget*>(native), widget.get_width() / 2.0,
                                     widget.get_height() / 2.0, x, y);
        native->get_surface_transform(surfaceX, surfaceY);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, xidOf(widget), DefaultRootWindow(display_), int(x + surfaceX),
                              int(y + surfaceY), &rootX, &rootY, &child);
        return {rootX, rootY};
    }
    static Window xidOf(Gtk::Widget& widget)
    {
        return gdk_x11_surface_get_xid(widget.get_native()->get_surface()->gobj());
    }
    // The top-level X window a person sees at the widget's centre.
    Window topmostAt(Gtk::Widget& widget)
    {
        const auto [x, y] = onScreen(widget);
        int ignoredX = 0, ignoredY = 0;
        Window child = 0;
        const Window root = DefaultRootWindow(display_);
        XTranslateCoordinates(display_, root, root, x, y, &ignoredX, &ignoredY, &child);
        return child;
    }
    void clickOn(Gtk::Widget& widget)
    {
        const auto [x, y] = onScreen(widget);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
        XSync(display_, False);
        pump(100);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XSync(display_, False);
        pump(80);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        pump(100);
    }
    // The keyboard given to the widget's window, as a window manager gives it to the one clicked.
    void focus(Gtk::Widget& widget)
    {
        XSetInputFocus(display_, xidOf(widget), RevertToParent, CurrentTime);
        XSync(display_, False);
        pump(150);
    }
    // A key pressed and released as a person's keyboard does, with Control held when asked.
    void press(KeySym key, bool control = false)
    {
        const KeyCode controlKey = XKeysymToKeycode(display_, XK_Control_L);
        if (control) XTestFakeKeyEvent(display_, controlKey, True, CurrentTime);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        XSync(display_, False);
        pump(30);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
        if (control) XTestFakeKeyEvent(display_, controlKey, False, CurrentTime);
        XSync(display_, False);
        pump(100);
    }
    Gtk::Window* waitForChooser()
    {
        Gtk::Window* chooser = nullptr;
        pumpUntil([&] { return (chooser = shownChooser()) != nullptr; }, 30);
        pump(200);
        return chooser;
    }
    static GtkFileChooserAction actionOf(Gtk::Window& chooser)
    {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        return gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser.gobj()));
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    static void showFolder(Gtk::Window& chooser, const fs::path& folder)
    {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser.gobj()),
                                                        Gio::File::create_for_path(folder.string())->gobj(), nullptr));
        G_GNUC_END_IGNORE_DEPRECATIONS
        pump(300);  // the chooser shows the folder
    }

    // The top-level windows mapped on the screen (override-redirect popups aside).
    int mappedTopLevels()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int mapped = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return -1;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
                !attributes.override_redirect)
                ++mapped;
        }
        if (children) XFree(children);
        return mapped;
    }

    // The chooser keeps its settings in memory, not in a settings daemon.
    QZScopedEnvironment settings_{"GSETTINGS_BACKEND", std::string("memory")};
    Display* display_ = nullptr;
};

// A folder refused three times in a row: each time the reason's alert is on top and its OK, clicked,
// closes it; only then does the chooser come back, and once it is cancelled no alert is left.
TEST_F(QZCustomizerWindowRealDialogsTest, ThreeRefusalsInARowLeaveNoAlertUnderTheChooser)
{
    const fs::path refused = home_.path() / "NoEditorHere";
    fs::create_directories(refused);
    ASSERT_EQ(mappedTopLevels(), 1);
    click(outlet("applyButton"));
    for (int refusal = 1; refusal <= 3; ++refusal) {
        SCOPED_TRACE("refusal " + std::to_string(refusal));
        Gtk::Window* chooser = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (chooser = shownChooser()) != nullptr; }, 30)) << "no chooser";
        pump(200);
        EXPECT_TRUE(shownAlerts().empty()) << "the chooser came back over an alert";
        if (refusal == 1) {
            screenshot(*chooser, "export-chooser");
            // The instruction inside the chooser, whole (wrapped, never cut), the title short.
            Gtk::Label* instruction = labelWithText(*chooser, kQZExportChooserInstruction);
            ASSERT_NE(instruction, nullptr) << "no instruction in the chooser";
            EXPECT_TRUE(instruction->get_mapped());
            EXPECT_EQ(instruction->get_ellipsize(), Pango::EllipsizeMode::NONE);
            EXPECT_LE(instruction->get_width(), chooser->get_width());
            EXPECT_EQ(chooser->get_title().raw(), kQZExportChooserTitle);
        }
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser->gobj()),
                                                        Gio::File::create_for_path(refused.string())->gobj(), nullptr));
        G_GNUC_END_IGNORE_DEPRECATIONS
        pump(300);  // the chooser shows the folder
        Gtk::Widget* select = buttonLabelled(*chooser, "Select");
        ASSERT_NE(select, nullptr);
        clickOn(*select);

        std::vector<Gtk::Window*> alerts;
        ASSERT_TRUE(pumpUntil([&] { return !(alerts = shownAlerts()).empty(); }, 30)) << "no alert";
        pump(300);  // a chooser come back too soon would be shown by now
        ASSERT_EQ(alerts.size(), 1u);
        Gtk::Window& alert = *alerts[0];
        auto* message = dynamic_cast<Gtk::MessageDialog*>(&alert);
        ASSERT_NE(message, nullptr);
        // A short heading, and below it the reason naming the folder chosen.
        EXPECT_EQ(message->property_text().get_value(), kQZExportFolderRefusedTitle);
        EXPECT_NE(message->property_secondary_text().get_value().find(refused.string()), std::string::npos)
            << "the reason does not name the folder chosen";
        // The heading above, the reason below it, both shown.
        std::vector<Gtk::Label*> texts;
        for (Gtk::Widget* child = message->get_message_area()->get_first_child(); child;
             child = child->get_next_sibling())
            if (auto* label = dynamic_cast<Gtk::Label*>(child); label && label->get_visible()) texts.push_back(label);
        ASSERT_EQ(texts.size(), 2u);
        double headingX = 0, headingY = 0, reasonX = 0, reasonY = 0;
        texts[0]->translate_coordinates(alert, 0, 0, headingX, headingY);
        texts[1]->translate_coordinates(alert, 0, 0, reasonX, reasonY);
        EXPECT_GE(reasonY, headingY + texts[0]->get_height());
        EXPECT_EQ(shownChooser(), nullptr) << "the chooser is back while the alert is open";
        Gtk::Widget* ok = buttonLabelled(alert, "OK");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(topmostAt(*ok), xidOf(alert)) << "the alert is covered";
        screenshot(alert, "refusal-alert-" + std::to_string(refusal));
        clickOn(*ok);
        EXPECT_TRUE(pumpUntil([&] { return shownAlerts().empty(); }, 10)) << "OK does not close the alert";
    }
    Gtk::Window* chooser = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (chooser = shownChooser()) != nullptr; }, 30)) << "no chooser at the end";
    pump(200);
    EXPECT_TRUE(shownAlerts().empty());
    Gtk::Widget* cancel = buttonLabelled(*chooser, "Cancel");
    ASSERT_NE(cancel, nullptr);
    clickOn(*cancel);
    ASSERT_TRUE(pumpUntil([&] { return shownChooser() == nullptr; }, 10)) << "Cancel does not close the chooser";
    pump(300);
    EXPECT_TRUE(shownAlerts().empty());
    EXPECT_EQ(mappedTopLevels(), 1) << "a window besides the customizer's is left on the screen";
    EXPECT_FALSE(window_->appDelegate().isExporting());
    EXPECT_TRUE(fs::is_empty(refused));
}

// The keyboard's shortcuts act as their buttons: Ctrl+O opens a theme file's chooser, Ctrl+S the
// save chooser, Ctrl+Q closes the window.
TEST_F(QZCustomizerWindowRealDialogsTest, CtrlOAndCtrlSOpenTheirChoosersAndCtrlQCloses)
{
    const struct {
        KeySym key;
        GtkFileChooserAction action;
        const char* title;
    } rows[] = {{XK_o, GTK_FILE_CHOOSER_ACTION_OPEN, "Open Customization Configuration"},
                {XK_s, GTK_FILE_CHOOSER_ACTION_SAVE, "Save Customization Configuration"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        focus(*window_);
        press(row.key, true);
        Gtk::Window* chooser = waitForChooser();
        ASSERT_NE(chooser, nullptr) << "no chooser";
        EXPECT_EQ(actionOf(*chooser), row.action);
        EXPECT_EQ(chooser->get_title(), row.title);
        focus(*chooser);
        press(XK_Escape);
        EXPECT_TRUE(pumpUntil([&] { return shownChooser() == nullptr; }, 10)) << "Escape does not close the chooser";
    }
    // Closed as the window manager's close button closes it: the window goes.
    GObject* shown = G_OBJECT(window_->gobj());
    g_object_add_weak_pointer(shown, reinterpret_cast<gpointer*>(&shown));
    focus(*window_);
    press(XK_q, true);
    const bool closed = pumpUntil([&] { return shown == nullptr; }, 10);
    if (!closed) g_object_remove_weak_pointer(shown, reinterpret_cast<gpointer*>(&shown));
    EXPECT_TRUE(closed) << "Ctrl+Q does not close the window";
    if (closed) window_.reset();
}

// Ctrl+Q during an Apply to Project, the question left open until the export ends: the question,
// which says an export runs, goes; the export's end is told in its place, on top; and its OK closes
// the window, as the person asked.
TEST_F(QZCustomizerWindowRealDialogsTest, CtrlQDuringAnExportThatEndsFirstClosesOnceItsEndIsRead)
{
    const fs::path host = home_.path() / "PhotoApp", slow = home_.path() / "slow-compressor";
    fs::create_directories(host);
    writeFile(host / "photo-app", "#!/bin/sh\n");
    fs::permissions(host / "photo-app", fs::perms::owner_all);
    makeEditorApplication(host);
    // Slow enough to be asked about, quick enough to end within seconds.
    writeFile(slow, "#!/bin/sh\nsleep 0.01\n");
    fs::permissions(slow, fs::perms::owner_all);
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", slow.string());

    click(outlet("applyButton"));
    Gtk::Window* chooser = waitForChooser();
    ASSERT_NE(chooser, nullptr) << "no chooser";
    showFolder(*chooser, host);
    Gtk::Widget* select = buttonLabelled(*chooser, "Select");
    ASSERT_NE(select, nullptr);
    clickOn(*select);
    ASSERT_TRUE(pumpUntil([&] { return window_->masterView().exportView() != nullptr; }, 30)) << "no export";

    focus(*window_);
    press(XK_q, true);
    std::vector<Gtk::Window*> alerts;
    ASSERT_TRUE(pumpUntil([&] { return !(alerts = shownAlerts()).empty(); }, 10)) << "Ctrl+Q asks nothing";
    ASSERT_TRUE(window_->appDelegate().isExporting()) << "the export ended before the question: too quick to test";
    auto heading = [](Gtk::Window& alert) {
        auto* message = dynamic_cast<Gtk::MessageDialog*>(&alert);
        return message ? message->property_text().get_value().raw() : std::string();
    };
    EXPECT_EQ(heading(*alerts[0]), kQZCloseDuringExportTitle);
    screenshot(*window_, "close-question-window");
    screenshot(*alerts[0], "close-question");

    ASSERT_TRUE(pumpUntil([&] { return !window_->appDelegate().isExporting(); }, 300)) << "the export never ended";
    pump(500);
    alerts = shownAlerts();
    for (Gtk::Window* alert : alerts) EXPECT_NE(heading(*alert), kQZCloseDuringExportTitle) << "an alert says an export runs";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(heading(*alerts[0]), kQZExportedTitle);
    EXPECT_TRUE(window_->get_visible()) << "closed before its end was read";
    Gtk::Widget* ok = buttonLabelled(*alerts[0], "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(topmostAt(*ok), xidOf(*alerts[0])) << "the alert is covered";
    screenshot(*alerts[0], "export-end-after-close-question");
    clickOn(*ok);
    EXPECT_TRUE(pumpUntil([&] { return shownAlerts().empty() && !window_->get_visible(); }, 10))
        << "the window stays open";
}

// Save... under a name typed without its extension, twice: the file the name ends up with is not
// replaced unasked. Cancel keeps it byte for byte; OK replaces it.
TEST_F(QZCustomizerWindowRealDialogsTest, SavingTwiceUnderOneNameAsksBeforeReplacing)
{
    const fs::path folder = home_.path() / "Themes", saved = folder / "a.tslcst";
    fs::create_directories(folder);
    auto saveAsA = [&] {
        focus(*window_);
        press(XK_s, true);
        Gtk::Window* chooser = waitForChooser();
        ASSERT_NE(chooser, nullptr) << "no chooser";
        showFolder(*chooser, folder);
        focus(*chooser);
        press(XK_a);
        press(XK_Return);
    };
    saveAsA();
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(saved); }, 10)) << "nothing saved";
    pump(300);
    EXPECT_TRUE(shownAlerts().empty()) << "a new file was asked about";
    const std::string first = readFile(saved);
    manager_->overallAppearance().setValueForKey(NSColor::colorWithCalibratedRed(1, 0, 1, 1), "handleColor");
    manager_->save();

    for (const char* answer : {"Cancel", "OK"}) {
        SCOPED_TRACE(answer);
        saveAsA();
        std::vector<Gtk::Window*> alerts;
        ASSERT_TRUE(pumpUntil([&] { return !(alerts = shownAlerts()).empty(); }, 10)) << "replaced unasked";
        pump(200);
        ASSERT_EQ(alerts.size(), 1u);
        auto* question = dynamic_cast<Gtk::MessageDialog*>(alerts[0]);
        ASSERT_NE(question, nullptr);
        EXPECT_NE(question->property_text().get_value().find("a.tslcst"), std::string::npos)
            << question->property_text().get_value();
        EXPECT_EQ(shownChooser(), nullptr);
        EXPECT_EQ(readFile(saved), first) << "replaced before the answer";
        screenshot(*alerts[0], std::string("replace-question-") + answer);
        Gtk::Widget* button = buttonLabelled(*alerts[0], answer);
        ASSERT_NE(button, nullptr);
        clickOn(*button);
        ASSERT_TRUE(pumpUntil([&] { return shownAlerts().empty(); }, 10));
        pump(300);
        if (std::string(answer) == "Cancel") EXPECT_EQ(readFile(saved), first) << "Cancel did not keep the file";
        else EXPECT_NE(readFile(saved), first) << "OK did not replace the file";
        EXPECT_EQ(entriesOf(folder), std::set<std::string>{"a.tslcst"});
    }
}

// An alert naming a long folder (names as long as a file system takes, nowhere to break a word)
// wraps its texts: it stays narrower than the screen.
TEST_F(QZCustomizerWindowSmokeTest, AnAlertWithALongPathFitsTheScreen)
{
    const std::string path = "/home/designer/" + std::string(252, 'x') + "/" + std::string(252, 'y');
    QZGtkDialogs dialogs(window_.get());
    bool dismissed = false;
    dialogs.showAlert(path + " holds no TesselSDKResources.bundle to theme.", path + ": Read-only file system",
                      [&] { dismissed = true; });
    Gtk::MessageDialog* alert = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels())
                if (auto* found = dynamic_cast<Gtk::MessageDialog*>(window); found && found->get_width() > 0)
                    alert = found;
            return alert != nullptr;
        },
        10));
    const auto monitor = Gdk::Display::get_default()->get_monitor_at_surface(window_->get_surface());
    Gdk::Rectangle screen;
    ASSERT_TRUE(monitor);
    monitor->get_geometry(screen);
    EXPECT_LT(alert->get_width(), screen.get_width());
    EXPECT_LT(alert->get_width(), 1000);
    alert->response(Gtk::ResponseType::OK);
    pump(50);
    EXPECT_TRUE(dismissed);
}

// Disabling reaches every widget below, however deep, and enabling undoes it.
TEST_F(QZCustomizerWindowSmokeTest, SubViewsAreDisabledAndEnabledAllTheWayDown)
{
    Gtk::Box outer, inner;
    Gtk::Button first("first"), deep("deep");
    outer.append(first);
    outer.append(inner);
    inner.append(deep);
    QZDisableSubViews(outer);
    EXPECT_TRUE(outer.get_sensitive());
    EXPECT_FALSE(first.get_sensitive());
    EXPECT_FALSE(inner.get_sensitive());
    EXPECT_FALSE(deep.get_sensitive());
    QZEnableSubViews(outer);
    EXPECT_TRUE(first.get_sensitive() && inner.get_sensitive() && deep.get_sensitive());
}

// The store cannot be made (its folder's place is a file): the alert shows its reason, and only
// once it is dismissed does the program end, with status 1.
TEST_F(QZCustomizerWindowSmokeTest, AFailedStoreIsShownInAnAlertBeforeTheProgramEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path blocked = home_.path() / "blocked";
    writeFile(blocked, "a file where the data folder should be");
    EXPECT_EXIT(
        {
            // The program ends inside the alert, so this run's folder goes at its exit.
            static fs::path childHome;
            childHome = home_.path();
            std::atexit([] {
                std::error_code ignored;
                fs::remove_all(childHome, ignored);
            });
            setenv("XDG_DATA_HOME", blocked.c_str(), 1);
            QZCustomizationDataManager::setTerminationHandler(
                [this](const std::string& reason) { QZEndWithStoreFailureAlert(window_.get(), reason); });
            // Dismisses the alert once it shows, telling what it said.
            g_timeout_add(
                200,
                [](gpointer) -> gboolean {
                    for (Gtk::Window* shown : Gtk::Window::list_toplevels()) {
                        auto* alert = dynamic_cast<Gtk::MessageDialog*>(shown);
                        if (!alert || !alert->get_visible()) continue;
                        std::cerr << "alert: " << alert->property_text().get_value() << std::endl;
                        alert->response(Gtk::ResponseType::OK);
                        return G_SOURCE_REMOVE;
                    }
                    return G_SOURCE_CONTINUE;
                },
                nullptr);
            QZCustomizationDataManager failing(TESSEL_CUSTOMIZER_RESOURCES_DIR);
            failing.overallAppearance();
            std::cerr << "the program went on" << std::endl;
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "alert: The customization store failed");
}

}  // namespace
}  // namespace customizer

// The customizer's window: themes the editor and applies the theme to a project.
//
//   tessel-customizer [--help]
//
// One window per theme store: a second launch on the same session bus brings the running window
// forward and ends with status 0 (or, when that one was killed and ends before it answers, opens its
// own); one that cannot reach it (another session's bus, or none) says in
// one line and in an alert which process has the store, and ends with status 0 once the alert is
// closed.
//
// Exit status: 0 when its window is closed; 1 with no folder for its theme store and preferences
// (no home: HOME unset and no account in the password database) or no display to show it on (said
// on stderr in one line); 2 for any argument but --help (whose usage goes to stdout, exit 0).

#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "App/QZAppDelegate.h"
#include "GTK/QZCustomizerWindow.h"
#include "GTK/QZGtkStoreFailure.h"
#include "GTK/QZSessionBus.h"
#include "GTK/QZStoreInUse.h"
#include "Model/QZApplicationResources.h"
#include "Model/QZStoreLock.h"
#include "Render/NSLog.h"
#include "Render/QZDataHome.h"

namespace {

// What it needs a folder for and has none of, naming the variable that gives one; nothing when
// every folder is there. Never a folder every user of the machine shares instead.
std::optional<std::string> missingFolder()
{
    using namespace customizer;
    if (!QZDataHome())
        return std::string("the customizer's data: ") + kQZNoHomeReason + "; name one with XDG_DATA_HOME";
    if (QZUserDefaults::defaultPath().empty())
        return std::string("the customizer's preferences: ") + kQZNoHomeReason + "; name one with XDG_CONFIG_HOME";
    return std::nullopt;
}

// How long a start waits for a customizer that is ending (killed, its last write still going to
// disk) to let the store go before it says the store is taken.
constexpr std::chrono::seconds kStoreLockPatience{2};

// One run of the application on this session's bus: the window (or, where another customizer has
// the store, the window that says so), or the launch handed to the customizer running in this
// session, which brings its window forward. Nullopt when that one ended before it took the launch.
std::optional<int> runApplication(int argc, char** argv)
{
    using namespace customizer;
    // One window for one person's store: a second launch hands its command line to the running
    // program, which brings its window forward, and ends (GApplication's uniqueness on the session
    // bus). Across buses, or without one, the lock beside the store keeps a second window off it.
    auto application =
        Gtk::Application::create("org.tessel.SDKCustomizer", Gio::Application::Flags::HANDLES_COMMAND_LINE);
    // The running one may have been killed and not yet ended (a last write still going to disk):
    // its window still shows and its name is still on the bus, so the hand-over waits for it and
    // then fails. Told apart from a hand-over taken, that start runs again, on its own.
    try {
        application->register_application();
    } catch (const Glib::Error& error) {
        NSLog("The customizer running in this session ended before it answered (%s); this one opens its own window",
              error.what());
        return std::nullopt;
    }
    if (application->is_remote()) {
        if (application->run(argc, argv) == 0) return 0;  // handed over: the running one shows its window
        NSLog("The customizer running in this session ended before it took this launch; this one opens its own window");
        return std::nullopt;
    }
    std::unique_ptr<QZCustomizerWindow> window;
    const std::string resources = QZApplicationResourcesFolder();
    // The window may be half made when the store first fails: the alert then stands alone.
    Gtk::Window* shown = nullptr;
    QZCustomizationDataManager::setTerminationHandler(
        [&shown](const std::string& reason) { QZEndWithStoreFailureAlert(shown, reason); });
    std::unique_ptr<QZStoreLock> storeLock;
    std::unique_ptr<Gtk::Window> refusal;
    application->signal_activate().connect([&] {
        if (refusal) {  // a launch handed over to one that is only saying the store is taken
            refusal->present();
            return;
        }
        if (!window) {
            QZCustomizationDataManager& manager = QZCustomizationDataManager::sharedManager();
            // Another session's customizer, or one without a bus, may have the store: this one
            // cannot hand over to it, and says so rather than open a second window on the store.
            manager.tesselApplicationSupportURL();
            pid_t holder = 0;
            std::string lockError;
            storeLock = QZStoreLock::acquire(manager.persistentStoreURL(), kStoreLockPatience, &holder, &lockError);
            if (!storeLock && lockError.empty()) {
                refusal = QZShowStoreInUse(*application, manager.persistentStoreURL(), holder);
                return;
            }
            // A folder where no lock can be made (read-only) cannot take the store's writes
            // either: the store's own failure says so.
            if (!storeLock) NSLog("The theme store cannot be locked: %s", lockError.c_str());
            window = std::make_unique<QZCustomizerWindow>(manager, resources, QZDefaultExportRunner(resources));
            shown = window.get();
            application->add_window(*window);
        }
        window->present();
    });
    // Checked above in the launch that got them; the running program only shows its window.
    application->signal_command_line().connect(
        [&](const Glib::RefPtr<Gio::ApplicationCommandLine>&) {
            application->activate();
            return 0;
        },
        false);
    return application->run(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace customizer;
    constexpr const char* kUsage =
        "usage: tessel-customizer\n"
        "Opens the customizer's window, which needs a display (xvfb-run -a tessel-customizer gives it a virtual\n"
        "one); tessel-customizer-export writes a theme bundle without one.\n";
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "tessel-customizer: unexpected argument \"%s\"\n%s", argv[1], kUsage);
        return 2;
    }
    // Before the display: a service without a home hears what it lacks wherever it runs.
    if (std::optional<std::string> missing = missingFolder()) {
        std::fprintf(stderr, "tessel-customizer: no folder for %s\n", missing->c_str());
        return 1;
    }
    QZQuietenMissingSessionBus();
    // Checked here rather than left to GTK, whose warning alone would be all a person saw.
    if (!gtk_init_check()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "tessel-customizer: no display to open the window on (DISPLAY is %s); "
                     "xvfb-run -a tessel-customizer runs it on a virtual one\n",
                     display && *display ? display : "not set");
        return 1;
    }
    // The one this launch was to hand over to may end first: the next run finds the name free.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (std::optional<int> status = runApplication(argc, argv)) return *status;
    std::fprintf(stderr, "tessel-customizer: the customizer running in this session keeps ending before it answers\n");
    return 1;
}

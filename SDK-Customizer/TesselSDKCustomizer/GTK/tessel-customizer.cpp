// The customizer's window: themes the editor and applies the theme to a project.
//
//   tessel-customizer [--help]
//
// Exit status: 0 when its window is closed; 1 with no display to show it on (said on stderr);
// 2 for any argument but --help (whose usage goes to stdout, exit 0).

#include <gtkmm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "App/QZAppDelegate.h"
#include "GTK/QZCustomizerWindow.h"
#include "GTK/QZGtkStoreFailure.h"
#include "Model/QZApplicationResources.h"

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
    // Checked here rather than left to GTK, whose warning alone would be all a person saw.
    if (!gtk_init_check()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "tessel-customizer: no display to open the window on (DISPLAY is %s); "
                     "xvfb-run -a tessel-customizer runs it on a virtual one\n",
                     display && *display ? display : "not set");
        return 1;
    }
    auto application = Gtk::Application::create("org.tessel.SDKCustomizer", Gio::Application::Flags::NON_UNIQUE);
    std::unique_ptr<QZCustomizerWindow> window;
    const std::string resources = QZApplicationResourcesFolder();
    // The window may be half made when the store first fails: the alert then stands alone.
    Gtk::Window* shown = nullptr;
    QZCustomizationDataManager::setTerminationHandler(
        [&shown](const std::string& reason) { QZEndWithStoreFailureAlert(shown, reason); });
    application->signal_activate().connect([&] {
        QZCustomizationDataManager& manager = QZCustomizationDataManager::sharedManager();
        window = std::make_unique<QZCustomizerWindow>(manager, resources, QZDefaultExportRunner(resources));
        shown = window.get();
        application->add_window(*window);
        window->present();
    });
    return application->run(argc, argv);
}

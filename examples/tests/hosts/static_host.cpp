// static_host [--shutdown] [--exit] MOMENT PHOTO: a host that keeps its window, root controller,
// editor and delegate in file-scope statics (a common singleton habit), plays the editor to MOMENT
// (HostEdit.h) and returns from main there, or with --exit calls std::exit(0) there. With
// --shutdown, main holds a QZShutdown first, as docs/EMBEDDING.md says. The statics are destroyed
// after everything the SDK made for itself.
#include "HostEdit.h"

#include "TesselSDK/TesselSDK.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

static std::shared_ptr<tessel::UIWindow> window;
static std::shared_ptr<tessel::UIViewController> root;
static std::shared_ptr<tessel::QZSDKViewController> editor;
static std::shared_ptr<tessel::QZPhotoEditorControllerDelegate> delegate;

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    bool shutdown = false, exitThere = false;
    for (; first < argc && std::string(argv[first]).rfind("--", 0) == 0; ++first) {
        const std::string option = argv[first];
        if (option == "--shutdown")
            shutdown = true;
        else if (option == "--exit")
            exitThere = true;
        else
            break;
    }
    if (argc - first != 2) {
        std::fputs("usage: static_host [--shutdown] [--exit] MOMENT PHOTO\n", stderr);
        return 2;
    }
    std::optional<tessel::QZShutdown> sdk;
    if (shutdown) sdk.emplace();
    return editUntil(argv[first], argv[first + 1], "", false, exitThere, [](const EditObjects& made) {
        window = made.window;
        root = made.root;
        editor = made.editor;
        delegate = made.delegate;
    });
}

// view_gallery: draws the editor's base views, heads-up panels and widgets, one PNG per class, each over
// one checkerboard backdrop so transparent views show through.
//
//   view_gallery OUTDIR
//   view_gallery --help    (the usage, on stdout)
//
// Exit status: 0 written; 1 a picture could not be drawn or written; 2 no OUTDIR, or a folder
// that cannot be created.
#include "ViewGallery.h"
#include "TesselSDKFoundation/QZShutdown.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace tessel;

namespace {

constexpr const char* kUsage = "usage: view_gallery OUTDIR\n"
                               "  draws each of the editor's base views and panels as OUTDIR/CLASS.png (OUTDIR made "
                               "when missing)\n";

}  // namespace

int main(int argc, char** argv)
{
    // The SDK's background work stops as main ends, before anything it uses is torn down.
    tessel::QZShutdown sdk;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "view_gallery: expected one output folder\n%s", kUsage);
        return 2;
    }
    std::string outdir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    if (ec || !std::filesystem::is_directory(outdir)) {
        std::fprintf(stderr, "view_gallery: cannot create the folder %s%s%s\n", outdir.c_str(), ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return 2;
    }
    std::string error;
    // Past a file size limit a write then fails with its reason, and the partial file goes.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!view_gallery::writeGallery(outdir, &error)) {
        std::fprintf(stderr, "view_gallery: %s\n", error.c_str());
        return 1;
    }
    for (const auto& entry : view_gallery::entries())
        std::printf("%s/%s.png\n", outdir.c_str(), entry.className.c_str());
    return 0;
}

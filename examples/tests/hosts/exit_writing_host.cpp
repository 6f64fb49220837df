// exit_writing_host ENDING PHOTO OUT: reads PHOTO and writes it as OUT with UIImageWritePNGToFile.
// ENDING "write": returns 0 once written. ENDING "exit" or "quick-exit": a thread of the host's
// calls std::exit(0) or std::quick_exit(0) as soon as this process's partial file of OUT is in
// OUT's folder, so the process ends while the SDK writes; it must end 0, with OUT whole (the
// earlier file, or the new one when the write won the race).
#include "TesselSDK/TesselSDK.h"
#include "UIKit/UIImage.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool ourPartialIsIn(const std::string& folder)
{
    const std::string ours = ".tessel.partial-" + std::to_string(getpid()) + "-";
    DIR* directory = opendir(folder.c_str());
    if (!directory) return false;
    bool found = false;
    while (const dirent* entry = readdir(directory))
        if (std::string(entry->d_name).rfind(ours, 0) == 0) found = true;
    closedir(directory);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tessel;
    const std::string ending = argc == 4 ? argv[1] : "";
    if (ending != "write" && ending != "exit" && ending != "quick-exit") {
        std::fputs("usage: exit_writing_host write|exit|quick-exit PHOTO OUT\n", stderr);
        return 2;
    }
    std::string reason;
    const std::shared_ptr<UIImage> photo = UIImage::imageWithContentsOfFile(argv[2], &reason);
    if (!photo) {
        std::fprintf(stderr, "exit_writing_host: %s\n", reason.c_str());
        return 1;
    }
    const std::string out = argv[3];
    if (ending != "write") {
        const std::string folder = out.find('/') == std::string::npos ? "." : out.substr(0, out.rfind('/'));
        std::thread([folder, ending] {
            while (!ourPartialIsIn(folder)) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (ending == "exit") std::exit(0);
            std::quick_exit(0);
        }).detach();
    }
    if (!UIImageWritePNGToFile(photo, out, &reason)) {
        std::fprintf(stderr, "exit_writing_host: %s\n", reason.c_str());
        return 1;
    }
    // The write won the race: an exit the thread already began ends the process meanwhile.
    if (ending != "write") std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}

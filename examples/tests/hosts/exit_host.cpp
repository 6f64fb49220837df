// exit_host [--temporary-delegate] MOMENT PHOTO [OUTPUT.png]: opens the editor on PHOTO, plays it
// to MOMENT (HostEdit.h) and returns from main there, the editor released on the way out and
// whatever it queued perhaps still running.
#include "HostEdit.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    int first = 1;
    bool temporaryDelegate = false;
    if (argc > 1 && std::string(argv[1]) == "--temporary-delegate") {
        temporaryDelegate = true;
        first = 2;
    }
    if (argc - first < 2 || argc - first > 3) {
        std::fputs("usage: exit_host [--temporary-delegate] MOMENT PHOTO [OUTPUT.png]\n", stderr);
        return 2;
    }
    return editUntil(argv[first], argv[first + 1], argc - first == 3 ? argv[first + 2] : "", temporaryDelegate);
}

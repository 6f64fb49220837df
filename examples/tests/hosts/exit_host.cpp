// exit_host [--temporary-delegate] [--exit] MOMENT PHOTO [OUTPUT.png]: opens the editor on PHOTO,
// plays it to MOMENT (HostEdit.h) and returns from main there, or with --exit calls std::exit(0)
// there, the editor and whatever it queued left as they are.
#include "HostEdit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    int first = 1;
    bool temporaryDelegate = false;
    bool exitThere = false;
    for (; first < argc && std::string(argv[first]).rfind("--", 0) == 0; ++first) {
        const std::string option = argv[first];
        if (option == "--temporary-delegate")
            temporaryDelegate = true;
        else if (option == "--exit")
            exitThere = true;
        else
            break;
    }
    if (argc - first < 2 || argc - first > 3) {
        std::fputs("usage: exit_host [--temporary-delegate] [--exit] MOMENT PHOTO [OUTPUT.png]\n", stderr);
        return 2;
    }
    const int status = editUntil(argv[first], argv[first + 1], argc - first == 3 ? argv[first + 2] : "",
                                 temporaryDelegate, exitThere);
    return status;
}

// Stops the process (SIGSTOP) once a photo written whole is about to take its name: at the rename or
// link of a partial file (".tessel.partial-...") to a .png, .jpg or .jpeg name, so that a test can
// kill it at that very point (the preferences and other files written on the way pass).
// Linked into a test binary it stops once armed; preloaded into a program (LD_PRELOAD) it stops
// from the start. Nothing of this is in what ships: the programs have no such point of their own.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace {

#ifdef TESSEL_STOP_WHEN_LOADED
std::atomic<bool> armed{true};
#else
std::atomic<bool> armed{false};
#endif

bool namesPhoto(const char* to)
{
    const std::size_t length = strlen(to);
    for (const char* extension : {".png", ".jpg", ".jpeg"}) {
        const std::size_t size = strlen(extension);
        if (length > size && strcasecmp(to + length - size, extension) == 0) return true;
    }
    return false;
}

void stopBeforePartialFile(const char* from, const char* to)
{
    if (!armed || !from || !to) return;
    const char* slash = strrchr(from, '/');
    const char* name = slash ? slash + 1 : from;
    if (strncmp(name, ".tessel.partial-", 16) == 0 && namesPhoto(to)) raise(SIGSTOP);
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace tessel::tessel_testing {
void stopBeforePlacingFiles(bool stop)
{
    armed = stop;
}
}  // namespace tessel::tessel_testing

extern "C" {

int rename(const char* from, const char* to)
{
    stopBeforePartialFile(from, to);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    stopBeforePartialFile(from, to);
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to)
{
    stopBeforePartialFile(from, to);
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

}  // extern "C"

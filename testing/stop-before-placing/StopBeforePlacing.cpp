// Stops the process (SIGSTOP) once a photo written whole is about to take its name: at the rename or
// link of a partial file (".tessel.partial-...") to a .png, .jpg or .jpeg name, so that a test can
// kill it at that very point (the preferences and other files written on the way pass).
// Preloaded with TESSEL_TEST_STOP_AT=END in the environment (read by this library alone), it stops
// instead where a file whose name ends with END is first written: before any rename or link to such
// a name (whatever the temporary's name), or, for a writer that writes such a file in place, just
// after the file is made, so that a kill there leaves it as a writer's first instant would.
// Linked into a test binary it stops once armed; preloaded into a program (LD_PRELOAD) it stops
// from the start. Nothing of this is in what ships: the programs have no such point of their own.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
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

bool endsWith(const char* text, const char* end, bool ignoringCase)
{
    const std::size_t length = strlen(text), size = strlen(end);
    if (length < size) return false;
    return ignoringCase ? strcasecmp(text + length - size, end) == 0 : strcmp(text + length - size, end) == 0;
}

bool namesPhoto(const char* to)
{
    for (const char* extension : {".png", ".jpg", ".jpeg"})
        if (endsWith(to, extension, true) && strlen(to) > strlen(extension)) return true;
    return false;
}

// The end of a name the test chose to stop at (TESSEL_TEST_STOP_AT), or null.
const char* chosenEnd()
{
    const char* end = getenv("TESSEL_TEST_STOP_AT");
    return end && *end ? end : nullptr;
}

void stopBeforePlacing(const char* from, const char* to)
{
    if (!armed || !from || !to) return;
    if (const char* end = chosenEnd()) {
        if (endsWith(to, end, false)) raise(SIGSTOP);
        return;
    }
    const char* slash = strrchr(from, '/');
    const char* name = slash ? slash + 1 : from;
    if (strncmp(name, ".tessel.partial-", 16) == 0 && namesPhoto(to)) raise(SIGSTOP);
}

void stopOnceMadeInPlace(int result, const char* path, int flags)
{
    const char* end = chosenEnd();
    if (armed && end && result >= 0 && path && (flags & O_CREAT) && endsWith(path, end, false)) raise(SIGSTOP);
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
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
    stopBeforePlacing(from, to);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    stopBeforePlacing(from, to);
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to)
{
    stopBeforePlacing(from, to);
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

#define TESSEL_STOPPING_OPEN(NAME)                                                      \
    int NAME(const char* path, int flags, ...)                                         \
    {                                                                                  \
        va_list arguments;                                                             \
        va_start(arguments, flags);                                                    \
        const mode_t mode = modeOf(flags, arguments);                                  \
        va_end(arguments);                                                             \
        static const auto real = next<int (*)(const char*, int, ...)>(#NAME);          \
        const int result = real(path, flags, mode);                                    \
        stopOnceMadeInPlace(result, path, flags);                                      \
        return result;                                                                 \
    }
TESSEL_STOPPING_OPEN(open)
TESSEL_STOPPING_OPEN(open64)
#undef TESSEL_STOPPING_OPEN

#define TESSEL_STOPPING_OPENAT(NAME)                                                   \
    int NAME(int folder, const char* path, int flags, ...)                             \
    {                                                                                  \
        va_list arguments;                                                             \
        va_start(arguments, flags);                                                    \
        const mode_t mode = modeOf(flags, arguments);                                  \
        va_end(arguments);                                                             \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#NAME);     \
        const int result = real(folder, path, flags, mode);                            \
        stopOnceMadeInPlace(result, path, flags);                                      \
        return result;                                                                 \
    }
TESSEL_STOPPING_OPENAT(openat)
TESSEL_STOPPING_OPENAT(openat64)
#undef TESSEL_STOPPING_OPENAT

}  // extern "C"

// Preloaded (LD_PRELOAD) into the exporter or the window by a test, this holds an export at one of
// its steps so that the test can kill it there: it writes "paused at <step>" to stderr and waits
// until a signal ends the process. The step is named by QZ_TEST_EXPORT_PAUSE_STEP:
//   images-written  every image written, before the new bundle's folder is made in the staging folder
//   bundle-staged   the new bundle whole in the staging folder and synced
//   bundle-swapped  the new bundle in the earlier one's place
// The steps are told apart by the calls the export makes on its own staging folder
// (".TesselSDKCustomizerExport-..."), so nothing of the customizer knows of this library, and
// nothing it ships reads the variable.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kBundleName[] = "TesselSDKResources.bundle";
const char kStagingPrefix[] = ".TesselSDKCustomizerExport-";

bool wanted(const char* step)
{
    const char* named = getenv("QZ_TEST_EXPORT_PAUSE_STEP");
    return named && strcmp(named, step) == 0;
}

[[noreturn]] void pauseAt(const char* step)
{
    dprintf(STDERR_FILENO, "paused at %s\n", step);
    for (;;) pause();
}

// The last component of the path (of `length` characters) and where it starts.
const char* lastName(const char* path, size_t length, size_t* nameLength)
{
    while (length > 1 && path[length - 1] == '/') --length;
    size_t start = length;
    while (start > 0 && path[start - 1] != '/') --start;
    *nameLength = length - start;
    return path + start;
}

bool isStagingFolder(const char* path, size_t length)
{
    size_t nameLength = 0;
    const char* name = lastName(path, length, &nameLength);
    return nameLength > sizeof kStagingPrefix - 1 && strncmp(name, kStagingPrefix, sizeof kStagingPrefix - 1) == 0;
}

bool namesBundle(const char* path, size_t* folderLength)
{
    if (!path) return false;
    size_t nameLength = 0;
    const char* name = lastName(path, strlen(path), &nameLength);
    *folderLength = size_t(name - path);
    return nameLength == sizeof kBundleName - 1 && strncmp(name, kBundleName, nameLength) == 0;
}

// The bundle folder being assembled inside a staging folder.
bool isStagedBundle(const char* path)
{
    size_t folderLength = 0;
    return namesBundle(path, &folderLength) && folderLength > 1 && isStagingFolder(path, folderLength - 1);
}

bool isStagingDescriptor(int fd)
{
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path);
    return length > 0 && size_t(length) < sizeof path && isStagingFolder(path, size_t(length));
}

// The staged bundle taking the export folder's bundle's place.
void afterRename(int result, const char* from, const char* to)
{
    size_t folderLength = 0;
    if (result == 0 && isStagedBundle(from) && namesBundle(to, &folderLength) && !isStagedBundle(to) &&
        wanted("bundle-swapped"))
        pauseAt("bundle-swapped");
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int mkdir(const char* path, mode_t mode)
{
    if (isStagedBundle(path) && wanted("images-written")) pauseAt("images-written");
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

int syncfs(int fd)
{
    static const auto real = next<int (*)(int)>("syncfs");
    const int result = real(fd);
    if (wanted("bundle-staged") && isStagingDescriptor(fd)) pauseAt("bundle-staged");
    return result;
}

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    afterRename(result, from, to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    afterRename(result, from, to);
    return result;
}

}  // extern "C"

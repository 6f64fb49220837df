// plugin_loader PLUGIN.so PHOTO OUTPUT.png [AGAIN.png]: loads the plugin and edits PHOTO through it.
// With AGAIN.png it then unloads the plugin, checks the loader let it go, loads it anew and edits
// PHOTO again into AGAIN.png.
// plugin_loader --left-open exit|return|dlclose PLUGIN.so PHOTO: loads the plugin, has it open the
// editor on PHOTO and leave it open (tessel_plugin_open), then calls exit(0), returns 0 from main,
// or unloads the plugin and returns 0.
// plugin_loader --cycles N PLUGIN.so PHOTO OUTPUT.png: loads, edits through, and unloads the plugin
// N times, printing before the first (cycle 0) and after each cycle a line "cycle C threads T
// descriptors D resident KB in-use KB": resident memory as the system counts it, and what the
// allocator has handed out and not got back, the allocator left as it is.
#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

void* load(const char* path)
{
    void* plugin = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
    return plugin;
}

template <class Function>
Function entry(void* plugin, const char* name)
{
    auto function = reinterpret_cast<Function>(dlsym(plugin, name));
    if (!function) std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
    return function;
}

int editThrough(const char* path, const char* photo, const char* output)
{
    void* plugin = load(path);
    if (!plugin) return 1;
    auto edit = entry<int (*)(const char*, const char*)>(plugin, "tessel_plugin_edit");
    if (!edit) return 1;
    const int status = edit(photo, output);
    if (status != 0) return status;
    if (dlclose(plugin) != 0) {
        std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
        return 1;
    }
    return 0;
}

// The loader lets an object go once its last user is gone, and that can come a moment after
// dlclose returns (a thread of the plugin's that the stop joined still leaving): asked for a while.
bool unloadedWithin(const char* path, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (!still) return true;
        dlclose(still);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Entries of a /proc folder of this process, "." and ".." left out.
int entriesOf(const char* folder)
{
    DIR* listing = opendir(folder);
    if (!listing) return -1;
    int count = 0;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') ++count;
    closedir(listing);
    return count;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long inUseKilobytes()
{
    const struct mallinfo2 counts = mallinfo2();
    return static_cast<long>((counts.uordblks + counts.hblkhd) / 1024);
}

void printCycle(int cycle)
{
    std::printf("cycle %d threads %d descriptors %d resident %ld in-use %ld\n", cycle, entriesOf("/proc/self/task"),
                entriesOf("/proc/self/fd") - 1 /* the listing's own */, residentKilobytes(), inUseKilobytes());
    std::fflush(stdout);
}

int cycles(int count, const char* path, const char* photo, const char* output)
{
    printCycle(0);
    for (int cycle = 1; cycle <= count; ++cycle) {
        if (const int status = editThrough(path, photo, output); status != 0) return status;
        if (!unloadedWithin(path, 10)) {
            std::fprintf(stderr, "plugin_loader: cycle %d: the plugin is still loaded 10 s after dlclose\n", cycle);
            return 1;
        }
        printCycle(cycle);
    }
    return 0;
}

int leftOpen(const std::string& ending, const char* path, const char* photo)
{
    void* plugin = load(path);
    if (!plugin) return 1;
    auto open = entry<int (*)(const char*)>(plugin, "tessel_plugin_open");
    if (!open) return 1;
    if (const int status = open(photo); status != 0) return status;
    if (ending == "exit") std::exit(0);
    if (ending == "dlclose" && dlclose(plugin) != 0) {
        std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--left-open") {
        const std::string ending = argv[2];
        if (ending == "exit" || ending == "return" || ending == "dlclose") return leftOpen(ending, argv[3], argv[4]);
    }
    if (argc == 6 && std::string(argv[1]) == "--cycles") return cycles(std::atoi(argv[2]), argv[3], argv[4], argv[5]);
    if (argc != 4 && argc != 5) {
        std::fputs("usage: plugin_loader PLUGIN.so PHOTO OUTPUT.png [AGAIN.png]\n"
                   "       plugin_loader --left-open exit|return|dlclose PLUGIN.so PHOTO\n"
                   "       plugin_loader --cycles N PLUGIN.so PHOTO OUTPUT.png\n",
                   stderr);
        return 2;
    }
    if (const int status = editThrough(argv[1], argv[2], argv[3]); status != 0 || argc == 4) return status;
    if (!unloadedWithin(argv[1], 10)) {
        std::fputs("plugin_loader: the plugin is still loaded 10 s after dlclose\n", stderr);
        return 1;
    }
    return editThrough(argv[1], argv[2], argv[4]);
}

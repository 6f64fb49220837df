// plugin_loader PLUGIN.so PHOTO OUTPUT.png [AGAIN.png]: loads the plugin and edits PHOTO through it.
// With AGAIN.png it then unloads the plugin, checks the loader let it go, loads it anew and edits
// PHOTO again into AGAIN.png.
#include <dlfcn.h>

#include <cstdio>

namespace {

int editThrough(const char* path, const char* photo, const char* output)
{
    void* plugin = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
        return 1;
    }
    using Edit = int (*)(const char*, const char*);
    auto edit = reinterpret_cast<Edit>(dlsym(plugin, "tessel_plugin_edit"));
    if (!edit) {
        std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
        return 1;
    }
    const int status = edit(photo, output);
    if (status != 0) return status;
    if (dlclose(plugin) != 0) {
        std::fprintf(stderr, "plugin_loader: %s\n", dlerror());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: plugin_loader PLUGIN.so PHOTO OUTPUT.png [AGAIN.png]\n", stderr);
        return 2;
    }
    if (const int status = editThrough(argv[1], argv[2], argv[3]); status != 0 || argc == 4) return status;
    if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD)) {
        std::fputs("plugin_loader: the plugin is still loaded after dlclose\n", stderr);
        return 1;
    }
    return editThrough(argv[1], argv[2], argv[4]);
}

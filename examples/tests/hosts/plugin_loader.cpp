// plugin_loader PLUGIN.so PHOTO OUTPUT.png: loads the plugin and edits PHOTO through it.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: plugin_loader PLUGIN.so PHOTO OUTPUT.png\n", stderr);
        return 2;
    }
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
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
    return edit(argv[2], argv[3]);
}

#include "GTK/QZSessionBus.h"

#include <gio/gio.h>

#include <cstdlib>

namespace customizer {

void QZQuietenMissingSessionBus()
{
    if (std::getenv("GTK_A11Y")) return;
    GError* error = nullptr;
    // The connection is kept and shared: the application registers its name on this one.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus) {
        g_object_unref(bus);
        return;
    }
    g_clear_error(&error);
    setenv("GTK_A11Y", "none", 1);
}

}  // namespace customizer

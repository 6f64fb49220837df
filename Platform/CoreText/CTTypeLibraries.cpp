/*
 * Pins Pango's three libraries in memory by reopening, with a no-unload flag, the library that
 * holds one of each library's functions.
 */
#include "CTTypeLibraries.h"

#include <dlfcn.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace tessel {

namespace {

void keepLoaded(const void* symbol)
{
    Dl_info info;
    // NOLOAD reopens only a library that is already loaded, and NODELETE keeps it resident past
    // any dlclose.
    if (dladdr(symbol, &info) && info.dli_fname) dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

void CTKeepTypeLibrariesLoaded()
{
    keepLoaded(reinterpret_cast<const void*>(&pango_font_map_get_type));        // libpango
    keepLoaded(reinterpret_cast<const void*>(&pango_cairo_font_map_get_type));  // libpangocairo
    keepLoaded(reinterpret_cast<const void*>(&pango_fc_font_map_get_type));     // libpangoft2
}

}  // namespace tessel

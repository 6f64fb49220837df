#pragma once
// Pango's libraries register GObject types, and GLib (never unloaded) keeps those for the life of
// the process, while each library keeps its own record of its type ids. Were a library unloaded
// with the plugin that brought it in, a later load would start its records at zero and wait for
// ever on a registration GLib saw done. So once text is laid out they stay loaded.

namespace tessel {

// Marks Pango's libraries never to be unloaded. Before the first font map is made.
void CTKeepTypeLibrariesLoaded();

}  // namespace tessel

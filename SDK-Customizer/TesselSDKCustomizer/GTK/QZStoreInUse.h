#pragma once
// A customizer started on a store another one has open, where it cannot hand over to it (another
// desktop session's bus, or no bus at all): it never opens the store. It says so in one line on
// stderr (and in the log) and in a small window of its own naming the process that has the store,
// and the program ends with status 0 once that window is closed.

#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

#include <sys/types.h>

namespace customizer {

inline constexpr const char* kQZStoreInUseTitle = "The theme is open in another customizer.";

// The window shown, which the caller keeps until the application's run returns.
std::unique_ptr<Gtk::Window> QZShowStoreInUse(Gtk::Application& application, const std::string& storePath,
                                              pid_t holder);

}  // namespace customizer

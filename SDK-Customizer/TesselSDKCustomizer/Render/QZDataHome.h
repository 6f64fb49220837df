#pragma once
// Where the customizer keeps its data: $XDG_DATA_HOME, or ~/.local/share (relative values are
// ignored, as the XDG rules ask; without HOME, the user's home from the password database). Where
// neither gives a home (a service's user without an account) there is none: never a folder every
// user of the machine shares, nor "/".

#include <optional>
#include <string>

namespace customizer {

// $HOME when absolute, else the password database's home of the user; nullopt when neither.
std::optional<std::string> QZHomeFolder();
std::optional<std::string> QZDataHome();
// Why there is no home, for the line a program says when it needs a folder.
inline constexpr const char* kQZNoHomeReason = "HOME is not set and the password database gives no home for this user";

}  // namespace customizer

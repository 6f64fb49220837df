#pragma once
// Where the customizer keeps its data: $XDG_DATA_HOME, or ~/.local/share (relative values are
// ignored, as the XDG rules ask; without HOME, the user's home from the password database).

#include <string>

namespace customizer {

std::string QZDataHome();

}  // namespace customizer

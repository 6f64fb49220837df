#pragma once
// Whether a folder holds the editor's bundle for an export to re-theme. An export writes only the
// theme's files (images, "Colors.plist", "Status.plist"); the rest of the bundle, the tool table
// first, is the editor's. A folder without that bundle would get a bundle of the theme alone, which
// the editor, finding it first, would open with no tools, so such a folder is refused.

#include <optional>
#include <string>

namespace customizer {

inline constexpr const char* kQZToolTableFileName = "TesselSDKPlugins.plist";

// Nullopt when "<exportFolder>/TesselSDKResources.bundle" is a folder holding the tool table; else
// why the export is refused, naming the folder as given.
std::optional<std::string> QZEditorBundleRefusal(const std::string& exportFolder);

// The folder an export named on a command line goes into: the parent of a named
// "TesselSDKResources.bundle" (as the window's chooser takes it), else the folder as given.
std::string QZExportFolderOf(const std::string& out);

}  // namespace customizer

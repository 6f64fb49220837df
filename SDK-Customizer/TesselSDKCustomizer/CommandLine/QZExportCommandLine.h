#pragma once
// The command line of tessel-customizer-export:
//   tessel-customizer-export [--theme FILE] [--no-compress] --out DIR
//   tessel-customizer-export --help

#include <optional>
#include <string>
#include <vector>

namespace customizer {

inline constexpr const char* kQZExportUsage =
    "usage: tessel-customizer-export [--theme FILE] [--no-compress] --out DIR\n"
    "Writes the theme in FILE (default: the built-in theme) into DIR/TesselSDKResources.bundle, the editor's\n"
    "bundle DIR already holds (a folder without one is refused; DIR may also name that bundle itself),\n"
    "and prints the bundle's status; --no-compress leaves its PNGs uncompressed.";

struct QZExportOptions {
    std::optional<std::string> themeFile;  // nullopt: the built-in default theme
    bool compress = true;
    std::string exportFolder;
    bool help = false;  // --help: the usage alone, nothing exported
};

// The options of the arguments after the program's name; nullopt (with why in `error`) for a
// malformed command line: an unknown option or a stray argument, an option given twice, a value
// missing, or no --out. --help anywhere an option may stand asks for the usage alone.
std::optional<QZExportOptions> QZParseExportCommandLine(const std::vector<std::string>& arguments, std::string* error);

}  // namespace customizer

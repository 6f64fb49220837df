#pragma once
// Where tessel_editor writes, and the one file it never writes over: the photo it was given.

#include <optional>
#include <string>

namespace tessel {

namespace tessel_editor {

// DIR/NAME.png, the file of a script's `screenshot NAME`.
std::string screenshotPath(const std::string& directory, const std::string& name);

// Both paths name one existing file (the same file on the same device), through whatever links,
// folders or spellings lead there.
bool namesSameFile(const std::string& a, const std::string& b);

// The first file the run would write over INPUT: OUT.png, else a screenshot line's DIR/NAME.png
// (with a screenshot folder); empty when none would.
std::string writeOverInput(const std::string& input, const std::optional<std::string>& output,
                           const std::optional<std::string>& screenshots, const std::string& scriptText);

// Where Done writes without --output: NAME-edited.png beside INPUT (NAME: INPUT's file name without
// its extension), else NAME-edited-2.png, -3 ...: the first name that is free, made here as an
// empty file so that nothing takes it before the photo is written over it. Empty, with the
// reason, when none can be made.
std::string reserveEditedPath(const std::string& input, std::string* error);

// Whether the folder of `path` exists and takes a new file (one is made there and removed again):
// empty when it does, else the reason. Run before the editor opens, so a person does not edit a
// photo that cannot be written.
std::string cannotMakeFileBeside(const std::string& path);

}  // namespace tessel_editor

}  // namespace tessel

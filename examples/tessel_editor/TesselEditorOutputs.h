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
// its extension) for number 1, else NAME-edited-NUMBER.png; the first of them that is free.
std::string editedPath(const std::string& input, int number);
// Far more than a folder holds of one photo's edits; the bound only keeps a full folder finite.
inline constexpr int kEditedPathCount = 100000;

// Why the edited photo could not be written, found before the editor opens so that a person does
// not edit a photo that cannot be written: OUT (or, without it, the edited photo beside INPUT) has
// a name its folder cannot hold, or that folder takes no new file (one is made there and removed
// again). Empty when nothing is in the way, else what cannot be written and why: "OUT: REASON",
// "in the folder DIR: REASON" or "DIR/NAME-edited.png: REASON".
std::string cannotWrite(const std::optional<std::string>& output, const std::string& input);

}  // namespace tessel_editor

}  // namespace tessel

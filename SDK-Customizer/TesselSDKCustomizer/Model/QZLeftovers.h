#pragma once
// What a writer ended before its end (a kill, a crash, a power cut) leaves beside the files it
// writes, and when a later start may remove it. Every temporary the customizer makes is named
// "<prefix><process id>-XXXXXX" (mkstemp's six letters and digits), so one is known for a leftover
// as soon as its process has ended; versions that put no process id in the name left
// "<prefix>XXXXXX", removed once untouched for a day. Any other name is left alone, whatever it
// holds (more digits than a process id has, another suffix): a sweep never stops on one.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace customizer {

// "<process id>-": what this process puts between a temporary's prefix and mkstemp's letters.
std::string QZWriterTag();

// Whether the entry, whose name goes on past its writer's prefix with `tail`, was left by a writer
// that has ended.
bool QZIsLeftover(const std::filesystem::path& entry, std::string_view tail);

// Removes from `folder` the files (never folders or links) named by one of `prefixes` that are
// leftovers, with the "-journal" SQLite leaves beside a database it was writing. A folder that
// cannot be read is left as it is.
void QZSweepLeftoverFiles(const std::string& folder, const std::vector<std::string>& prefixes);

}  // namespace customizer

#pragma once
// The files of a bundle's folder read whole at once, through one descriptor of that folder: a
// folder put in its place afterwards (a theme export swaps a new bundle in and removes the old one)
// reaches none of them. NSBundle::bundleWithContentsOfPath answers from them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessel {

struct NSBundleContents {
    // Every file and folder found, as paths relative to the bundle's folder ("a/b.png").
    std::set<std::string> entries;
    // Those of them that are folders.
    std::set<std::string> folders;
    // The bytes of the regular files kept, by relative path.
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> files;

    // Reads the folder at `path`: every entry, and the bytes of each regular file of at most
    // `largestFile` bytes while the bytes kept stay within `budget` (larger files are listed, not
    // kept). The folder read is the one the path names at the end of the read, so none of it is
    // half removed; read again (a few times) when another was put there meanwhile. Nullopt when the
    // folder cannot be read so.
    static std::optional<NSBundleContents> read(const std::string& path, std::size_t largestFile, std::size_t budget);
};

}  // namespace tessel

#pragma once
// A script file's text as the player reads it: UTF-8, a byte order mark that some editors save
// at its start skipped. A UTF-16 file (either byte order) is refused rather than read as bytes.

#include <cstddef>
#include <string>

namespace tessel {

namespace tessel_editor {

// The text of the file at most `limit` bytes long; false with the reason when it cannot be read
// (missing, too large, UTF-16).
bool readScriptFile(const std::string& path, std::size_t limit, std::string* text, std::string* reason);

// The same for text already read: the mark dropped, false with the reason for UTF-16.
bool decodeScriptText(std::string* text, std::string* reason);

}  // namespace tessel_editor

}  // namespace tessel

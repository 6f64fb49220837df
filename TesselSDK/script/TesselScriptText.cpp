/*
 * Turns a script file's bytes into the text the player parses: readScriptFile reads at most
 * `limit` bytes through FileReadText, then decodeScriptText refuses UTF-16 and drops a leading
 * UTF-8 byte order mark.
 */
#include "TesselScriptText.h"

#include "Files/FileContents.h"

#include <string_view>

namespace tessel {

namespace tessel_editor {

bool decodeScriptText(std::string* text, std::string* reason)
{
    const std::string_view start(*text);
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
        if (reason) *reason = "the script is UTF-16; save it as UTF-8";
        return false;
    }
    if (start.starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return true;
}

bool readScriptFile(const std::string& path, std::size_t limit, std::string* text, std::string* reason)
{
    std::string read;
    // Decoding runs only after a successful read, and `*text` is left untouched when either step
    // fails.
    if (!FileReadText(path, limit, &read, reason) || !decodeScriptText(&read, reason)) return false;
    *text = std::move(read);
    return true;
}

}  // namespace tessel_editor

}  // namespace tessel

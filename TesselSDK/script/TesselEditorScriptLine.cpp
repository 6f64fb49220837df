/*
 * Turns one raw script line into a ScriptLine, checking its shape before anything runs. The line
 * is trimmed, blank and # lines become Skip, and the first word picks the command. The rest is
 * split into whitespace-separated words for numbers and points, while labels keep the whole
 * trimmed rest and type reads its text from the raw line. A malformed line comes back with kind
 * Skip and error set to a usage message.
 */
#include "TesselEditorScriptLine.h"

#include "Foundation/NSString.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace tessel {

namespace tessel_editor {

namespace {

std::string trim(const std::string& text)
{
    // Strips blanks, tabs and carriage returns at both ends; an all-blank line gives an empty
    // string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A finite number making up the whole text.
bool parseNumber(const std::string& text, double* value)
{
    try {
        std::size_t used = 0;
        // stod takes the longest numeric prefix, so "3s" sets used to 1 and fails; "inf" and "nan"
        // parse but fail isfinite; out-of-range text throws and is caught.
        const double number = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(number)) return false;
        *value = number;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// "X,Y" with numbers a point's coordinates can hold (finite, and within single precision: past it
// the conversion itself is undefined).
bool parsePoint(const std::string& text, CGPoint* point)
{
    const auto comma = text.find(',');
    double x = 0, y = 0;
    // "10,20" gives x 10 and y 20; "10,20,30" fails because "20,30" is not wholly a number, and
    // text without a comma fails at once.
    if (comma == std::string::npos || !parseNumber(text.substr(0, comma), &x) ||
        !parseNumber(text.substr(comma + 1), &y))
        return false;
    constexpr double largest = std::numeric_limits<CGFloat>::max();
    if (std::fabs(x) > largest || std::fabs(y) > largest) return false;
    *point = CGPointMake(CGFloat(x), CGFloat(y));
    return true;
}

// A number of seconds from 0 to an hour.
bool parseSeconds(const std::string& text, double* seconds)
{
    // Both ends are inclusive: "0" and "3600" pass, while "3600.5" and "-1" fail.
    return parseNumber(text, seconds) && *seconds >= 0 && *seconds <= kScriptMaximumSeconds;
}

// What `type` types: the rest of the line after the command and one blank, as written (a
// carriage return ending the line aside).
std::string typedText(const std::string& line)
{
    // Skips exactly one blank after the command word, so "  type  hi" gives " hi" and the extra
    // blank is typed; with no blank after the word, the result is empty.
    std::size_t at = line.find_first_not_of(" \t");
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
    std::string text = line.substr(at + 1);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// No key types a control character but the tab: NUL and the rest of C0, DEL, C1 (U+0080 to
// U+009F, 0xC2 then 0x80 to 0x9F in UTF-8).
bool hasControlCharacter(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
        // (next & 0xE0) == 0x80 holds for 0x80 to 0x9F only, so a two-byte letter such as 0xC3
        // 0xA9 passes.
        if (byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) return true;
    }
    return false;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> result;
    for (std::string word; stream >> word;) result.push_back(word);
    return result;
}

ScriptLine malformed(std::string usage)
{
    ScriptLine line;
    line.error = std::move(usage);
    return line;
}

}  // namespace

ScriptLine parseScriptLine(const std::string& raw)
{
    const std::string line = trim(raw);
    ScriptLine parsed;
    // Skip with an empty error, which run passes over.
    if (line.empty() || line[0] == '#') return parsed;
    const auto space = line.find_first_of(" \t");
    const std::string command = line.substr(0, space);
    // The arguments are trimmed only at their ends, so the inner spacing of a label survives.
    const std::string arguments = space == std::string::npos ? "" : trim(line.substr(space));
    const std::vector<std::string> parts = words(arguments);
    if (command == "wait") {
        // "wait update" is checked before the number, so it is not read as a malformed duration.
        if (parts.size() == 1 && parts[0] == "update") {
            parsed.kind = ScriptLine::Kind::WaitForUpdate;
        } else {
            if (parts.size() != 1 || !parseSeconds(parts[0], &parsed.seconds))
                return malformed("usage: wait SECONDS (0 to 3600) | wait update");
            parsed.kind = ScriptLine::Kind::Wait;
        }
    } else if (command == "tap") {
        if (arguments.empty()) return malformed("usage: tap LABEL | tap X,Y");
        // Only a single word that parses as a point is a point; anything else, "1,2 x" included,
        // is a label made of the whole arguments.
        if (parts.size() == 1 && parsePoint(parts[0], &parsed.from)) {
            parsed.kind = ScriptLine::Kind::TapPoint;
        } else {
            parsed.kind = ScriptLine::Kind::TapLabel;
            parsed.text = arguments;
        }
    } else if (command == "drag") {
        if (parts.size() != 3 || !parsePoint(parts[0], &parsed.from) || !parsePoint(parts[1], &parsed.to) ||
            !parseSeconds(parts[2], &parsed.seconds))
            return malformed("usage: drag X1,Y1 X2,Y2 SECONDS (0 to 3600)");
        parsed.kind = ScriptLine::Kind::Drag;
    } else if (command == "press") {
        if (parts.size() != 2 || !parsePoint(parts[0], &parsed.from) || !parseSeconds(parts[1], &parsed.seconds))
            return malformed("usage: press X,Y SECONDS (0 to 3600)");
        parsed.kind = ScriptLine::Kind::Press;
    } else if (command == "screenshot") {
        // The name must be one word, with no '/' and not "." or "..", so it stays a plain file
        // name inside the screenshot folder.
        if (parts.size() != 1 || arguments.find('/') != std::string::npos || arguments == "." || arguments == "..")
            return malformed("usage: screenshot NAME (a file name without folders)");
        parsed.kind = ScriptLine::Kind::Screenshot;
        parsed.text = arguments;
    } else if (command == "expect") {
        if (arguments.empty()) return malformed("usage: expect LABEL | expect changed");
        // `changed` is the check of the last gesture's result, never a label.
        parsed.kind = arguments == "changed" ? ScriptLine::Kind::ExpectChanged : ScriptLine::Kind::Expect;
        parsed.text = arguments;
    } else if (command == "type") {
        // Read from the raw line, not the trimmed one, so trailing blanks are typed as written.
        parsed.text = typedText(raw);
        if (parsed.text.empty()) return malformed("usage: type TEXT");
        // The checks run in order (empty, then UTF-8, then control characters), so the message
        // names the first problem found.
        if (!NSStringIsValidUTF8(parsed.text)) return malformed("type: the text is not valid UTF-8");
        if (hasControlCharacter(parsed.text))
            return malformed("type: the text holds a control character no keyboard types");
        parsed.kind = ScriptLine::Kind::Type;
    } else if (command == "key") {
        // Only these two words are accepted; text keeps which one, for runLine to pick the key.
        if (parts.size() != 1 || (parts[0] != "return" && parts[0] != "backspace"))
            return malformed("usage: key return|backspace");
        parsed.kind = ScriptLine::Kind::Key;
        parsed.text = parts[0];
    } else {
        return malformed("unknown command \"" + command + "\"");
    }
    return parsed;
}

}  // namespace tessel_editor

}  // namespace tessel

/*
 * Reads the text form of a string table into a dictionary of strings. NSStringsTableFromText first
 * turns the input into UTF-8 with toUtf8. A Parser then walks it once with a single cursor: skip
 * passes blanks and comments, token reads a bare word or a quoted string with its escapes, and
 * parse checks the '=' and ';' between them. Entries go in with insert_or_assign, so a key seen
 * twice keeps its last value. The first fault stops the walk, and fail reports a nil Value with an
 * error naming the cursor's line.
 */
#include "Foundation/NSStringsTable.h"

#include "Foundation/NSError.h"
#include "Foundation/NSString.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace tessel {

namespace {

// Picks one to four bytes by the code point's size. For example 0xE9 is below 0x800, so it becomes
// 0xC0|(0xE9>>6) and 0x80|(0xE9&0x3F), which are the bytes C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 with a byte-order mark to UTF-8; other text is taken as UTF-8 (a UTF-8 mark is dropped).
std::string toUtf8(std::string_view text)
{
    // Bytes are read as unsigned so the comparisons with 0xEF, 0xFF and 0xFE hold where char is
    // signed.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return std::string(text.substr(3));
    // Without a UTF-16 mark (FF FE little-endian, FE FF big-endian) the text is returned as it is;
    // fewer than two bytes can hold no mark.
    if (text.size() < 2 || !((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)))
        return std::string(text);
    bool little = byte(0) == 0xFF;
    std::string out;
    // Reads two-byte units after the mark; the i + 1 < size test drops a lone trailing byte.
    for (size_t i = 2; i + 1 < text.size(); i += 2) {
        std::uint32_t u = little ? (byte(i) | byte(i + 1) << 8) : (byte(i) << 8 | byte(i + 1));
        // A high surrogate followed by a low one joins. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and i += 2 steps over the low unit.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < text.size()) {
            std::uint32_t low = little ? (byte(i + 2) | byte(i + 3) << 8) : (byte(i + 2) << 8 | byte(i + 3));
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, u);
    }
    return out;
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Works entry by entry until skip leaves the cursor at the end. A key followed directly by ';'
    // maps to itself; otherwise '=', a value and ';' must follow. UTF-8 is checked after escapes
    // are decoded, because octal escapes can write any byte.
    Value parse(std::shared_ptr<NSError>* error)
    {
        Value::Dictionary table;
        for (;;) {
            if (!skip()) return fail(error, "unterminated comment");
            // Reaching the end after blanks and comments is the only clean exit, so empty text
            // gives an empty dictionary.
            if (pos_ >= s_.size()) break;
            std::string key, value;
            if (!token(key)) return fail(error, "expected a key");
            if (!NSStringIsValidUTF8(key)) return fail(error, "invalid UTF-8 in a key");
            if (!skip()) return fail(error, "unterminated comment");
            if (pos_ < s_.size() && s_[pos_] == ';') {
                ++pos_;
                table.insert_or_assign(key, Value(key));
                continue;
            }
            if (pos_ >= s_.size() || s_[pos_] != '=') return fail(error, "expected '=' after a key");
            ++pos_;
            if (!skip() || !token(value)) return fail(error, "expected a value");
            if (!NSStringIsValidUTF8(value)) return fail(error, "invalid UTF-8 in a value");
            if (!skip() || pos_ >= s_.size() || s_[pos_] != ';') return fail(error, "expected ';' after a value");
            ++pos_;
            table.insert_or_assign(key, Value(value));
        }
        return Value(std::move(table));
    }

private:
    Value fail(std::shared_ptr<NSError>* error, const char* what)
    {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
        NSError::assign(error,
                        NSError::errorWithDescription(NSCocoaErrorDomain, 3840,
                                                      NSStringWithFormat("Strings table: %s on line %d", what, line)));
        return {};
    }

    // Skips blanks and comments; false for a comment that never ends.
    bool skip()
    {
        // A '//' comment stops at its newline, which the isspace branch then consumes.
        while (pos_ < s_.size()) {
            if (std::isspace(static_cast<unsigned char>(s_[pos_]))) {
                ++pos_;
            } else if (s_.compare(pos_, 2, "//") == 0) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (s_.compare(pos_, 2, "/*") == 0) {
                size_t end = s_.find("*/", pos_ + 2);
                if (end == std::string::npos) return false;
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // A bare token is a run of letters, digits and _.$/:-, and an empty run fails, as when '='
    // stands where a key should be. A quoted token takes bytes up to the closing quote and decodes
    // escapes; a missing closing quote fails.
    bool token(std::string& out)
    {
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] != '"') {
            size_t start = pos_;
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                        std::string_view("_.$/:-").find(s_[pos_]) != std::string_view::npos))
                ++pos_;
            out = s_.substr(start, pos_ - start);
            return !out.empty();
        }
        ++pos_;
        std::uint32_t pendingHigh = 0;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            char e = s_[pos_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': {
                std::uint32_t u = 0;
                int digits = 0;
                while (digits < 4 && pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
                    u = u * 16 + static_cast<std::uint32_t>(std::stoi(std::string(1, s_[pos_++]), nullptr, 16));
                    ++digits;
                }
                if (digits == 0) return false;
                // A high surrogate is not written yet; it waits to be joined with a following low
                // surrogate.
                if (u >= 0xD800 && u < 0xDC00) {
                    pendingHigh = u;
                    continue;
                }
                if (u >= 0xDC00 && u < 0xE000 && pendingHigh)
                    u = 0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00);
                appendUtf8(out, u);
                break;
            }
            default:
                // Up to three octal digits are read, so "\101" is 65, the letter A.
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int k = 0; k < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++k)
                        v = v * 8 + (s_[pos_++] - '0');
                    out += static_cast<char>(v);
                } else {
                    out += e;  // \" \\ \' and any other character stand for themselves
                }
            }
            pendingHigh = 0;
        }
        // If the text ends before the closing quote the token fails; otherwise the quote is
        // consumed.
        if (pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }

    // The Parser refers to the caller's string instead of copying it, so that string must outlive
    // the Parser; pos_ is the one cursor that every method advances.
    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace

Value NSStringsTableFromText(std::string_view text, std::shared_ptr<NSError>* error)
{
    // The converted text stays in utf8 for the whole parse, which the Parser's reference needs.
    std::string utf8 = toUtf8(text);
    return Parser(utf8).parse(error);
}

}  // namespace tessel

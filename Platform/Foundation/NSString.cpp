/*
 * Implements the formatter behind NSStringWithFormat. It walks the format, copies plain text, and
 * parses each directive's flags, width, precision and length, taking arguments in order, including
 * those for '*' widths. Each conversion is rebuilt as a printf directive with a fixed 64-bit
 * length and fed the argument converted by asSigned, asReal or asText, so the C library does the
 * padding and digits. The file also holds the strict UTF-8 check.
 */
#include "Foundation/NSString.h"

#include <cstdio>

namespace tessel {

namespace {

// A result of 300 characters makes the first call return 300. The second call writes into 301
// bytes, and the resize then drops the terminator.
std::string formatWithPrintf(const std::string& directive, auto value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    // A negative return is an encoding error and gives an empty string.
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::int64_t asSigned(const NSFormatArgument& a)
{
    // A Real value truncates toward zero, so 3.9 gives 3. A Pointer gives its address bits, and
    // Text gives i, which the Text constructors leave at 0.
    if (a.kind == NSFormatArgument::Kind::Real) return static_cast<std::int64_t>(a.d);
    if (a.kind == NSFormatArgument::Kind::Pointer)
        return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a.p));
    return a.i;
}

double asReal(const NSFormatArgument& a)
{
    return a.kind == NSFormatArgument::Kind::Real ? a.d : static_cast<double>(asSigned(a));
}

std::string asText(const NSFormatArgument& a)
{
    switch (a.kind) {
    case NSFormatArgument::Kind::Text: return a.isNullText ? "(null)" : a.text;
    case NSFormatArgument::Kind::Signed: return std::to_string(a.i);
    // The stored bits are read back as unsigned: a uint64 maximum is held as -1 and prints as
    // 18446744073709551615.
    case NSFormatArgument::Kind::Unsigned: return std::to_string(static_cast<std::uint64_t>(a.i));
    case NSFormatArgument::Kind::Real: return formatWithPrintf("%g", a.d);
    case NSFormatArgument::Kind::Pointer: return a.p ? formatWithPrintf("%p", a.p) : "(null)";
    }
    return {};
}

}  // namespace

std::string NSStringWithFormatArguments(std::string_view format, const std::vector<NSFormatArgument>& args)
{
    std::string out;
    size_t next = 0;
    // take returns null once the arguments run out, so it never indexes past the end.
    auto take = [&]() -> const NSFormatArgument* { return next < args.size() ? &args[next++] : nullptr; };

    for (size_t pos = 0; pos < format.size();) {
        char c = format[pos];
        if (c != '%') {
            out += c;
            ++pos;
            continue;
        }
        size_t start = pos++;
        std::string directive = "%";
        while (pos < format.size() && std::string_view("-+ #0'").find(format[pos]) != std::string_view::npos)
            directive += format[pos++];
        auto number = [&]() {
            // '*' consumes an argument now and writes its value into the directive. "%*d" with 5
            // and then 42 becomes "%5lld"; -5 becomes "%-5lld", which left-justifies. A missing
            // argument gives 0.
            if (pos < format.size() && format[pos] == '*') {
                ++pos;
                const NSFormatArgument* a = take();
                directive += std::to_string(a ? asSigned(*a) : 0);
                return;
            }
            while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') directive += format[pos++];
        };
        number();
        if (pos < format.size() && format[pos] == '.') {
            directive += format[pos++];
            number();
        }
        // Length modifiers are kept apart from the directive, because each conversion below
        // supplies its own "ll".
        std::string length;
        while (pos < format.size() && std::string_view("hlqLzjt").find(format[pos]) != std::string_view::npos)
            length += format[pos++];
        // A format that ends inside a directive copies the rest as written: "100%" prints "100%".
        if (pos >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conv = format[pos++];
        // "%%" consumes no argument, even with flags or a width written before it.
        if (conv == '%') {
            out += '%';
            continue;
        }
        const NSFormatArgument* a = take();
        if (!a) {
            // A format asking for more arguments than it was given prints the directive as written
            // rather than reading garbage.
            out.append(format.substr(start, pos - start));
            continue;
        }
        // Any length other than none, h or hh counts as wide, for example l, ll, q or z.
        bool wide = !length.empty() && length != "h" && length != "hh";
        switch (conv) {
        case 'd':
        case 'i': {
            std::int64_t v = asSigned(*a);
            // Without a length modifier the value is narrowed to 32 bits: 0x100000005 prints 5
            // under %d and 4294967301 under %ld.
            if (!wide)
                v = length == "hh"  ? static_cast<std::int8_t>(v)
                    : length == "h" ? static_cast<std::int16_t>(v)
                                    : static_cast<std::int32_t>(v);
            out += formatWithPrintf(directive + "lld", static_cast<long long>(v));
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            // Under %u, -1 prints 4294967295, and under %lu it prints 18446744073709551615.
            std::uint64_t v = static_cast<std::uint64_t>(asSigned(*a));
            if (!wide)
                v = length == "hh"  ? static_cast<std::uint8_t>(v)
                    : length == "h" ? static_cast<std::uint16_t>(v)
                                    : static_cast<std::uint32_t>(v);
            out += formatWithPrintf(directive + "ll" + conv, static_cast<unsigned long long>(v));
            break;
        }
        case 'c': out += formatWithPrintf(directive + "c", static_cast<int>(asSigned(*a))); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        // Integers are converted to double, so 3 under %f prints 3.000000.
        case 'A': out += formatWithPrintf(directive + conv, asReal(*a)); break;
        case 's':
        // The temporary returned by asText lives to the end of the full expression, so c_str stays
        // valid through both snprintf calls.
        case '@': out += formatWithPrintf(directive + "s", asText(*a).c_str()); break;
        case 'p': out += formatWithPrintf(directive + "p", a->p); break;
        // An unknown conversion prints as written, but it has already consumed an argument.
        default: out.append(format.substr(start, pos - start)); break;
        }
    }
    return out;
}

bool NSStringIsValidUTF8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3
        // and 11110xxx is 4. A continuation byte, or 0xF8 and above, in the lead position fails.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text fails.
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the lead byte's payload bits: for length 2, 0x7F >> 2 is 0x1F, which
        // keeps 5 bits.
        std::uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = cp << 6 | (next & 0x3F);
        }
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Overlong forms fail, because C0 80 decodes to 0, which is below 0x80. Surrogates also
        // fail: ED A0 80 decodes to U+D800.
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += length;
    }
    return true;
}

}  // namespace tessel

/*
 * Keeps an attributed string as UTF-8 text plus a list of runs, each a byte length with its
 * name/value pairs. Public calls take UTF-16 ranges, check them with onText and convert them to
 * byte offsets with CTByteRange or CTByteOffset. An edit first cuts runs with splitAt so it starts
 * and ends on run boundaries, then changes the runs in between. Finally mergeRuns drops empty runs
 * and joins neighbours with equal attributes. CTHeldValue retains an attribute's object for as
 * long as a run holds it, and releases it when the run lets go.
 */
#include "CoreText/CFAttributedString.h"
#include "Dispatch/DispatchShutdown.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CTInternal.h"
#include "Foundation/NSLog.h"

namespace tessel {

namespace {

using Attributes = CFAttributedString::Attributes;

// Equal only when both lists have the same length and the pairs match in order; the same pairs in
// another order count as different.
bool sameAttributes(const Attributes& a, const Attributes& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
}

// ASCII with no NUL, eight bytes a step: text that is already valid as it stands.
bool plainASCII(std::string_view text)
{
    // (word - kOnes) & ~word & kHighBits is nonzero exactly when some byte is 0, and word &
    // kHighBits catches any byte of 0x80 or more.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & kHighBits) != 0 || ((word - kOnes) & ~word & kHighBits) != 0) return false;
    }
    // The last zero to seven bytes, which don't fill a word, are checked one at a time.
    return std::all_of(text.begin() + std::ptrdiff_t(i), text.end(),
                       [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
}

// The text as valid UTF-8, as GLib mends it.
std::string validUTF8(std::string_view text)
{
    // Pure ASCII skips GLib's copy; any other text goes through g_utf8_make_valid, which replaces
    // invalid sequences with U+FFFD.
    if (plainASCII(text)) return std::string(text);
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string mended(valid);
    g_free(valid);
    return mended;
}

// Makes a run start at `index` (at most the length); answers that run's position.
size_t splitAt(CFAttributedString& s, CFIndex index)
{
    // Walks the runs summing byte lengths. For runs of 5 and 5 and index 3, the first run becomes
    // 3, a run of 2 with the same attributes is inserted after it, and the answer is 1. An index
    // already on a boundary answers that run without splitting, and the full length answers
    // runs.size().
    CFIndex start = 0;
    for (size_t i = 0; i < s.runs.size(); ++i) {
        if (start == index) return i;
        CFIndex end = start + s.runs[i].length;
        if (index < end) {
            CFAttributedString::Run tail{end - index, s.runs[i].attributes};
            s.runs[i].length = index - start;
            s.runs.insert(s.runs.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
            return i + 1;
        }
        start = end;
    }
    return s.runs.size();
}

// Rebuilds the list by moving runs out of s.runs. Zero-length runs left by splits or erasures are
// dropped, so the runs on either side of them can join.
void mergeRuns(CFAttributedString& s)
{
    std::vector<CFAttributedString::Run> merged;
    for (CFAttributedString::Run& run : s.runs) {
        if (run.length == 0) continue;
        if (!merged.empty() && sameAttributes(merged.back().attributes, run.attributes))
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    s.runs = std::move(merged);
}

// A UTF-16 range that lies on the text, or a logged refusal.
bool onText(const CFAttributedString& s, CFRange range, const char* caller)
{
    CFIndex size = CTUTF16Length(s.text);
    // Compares length against size - location rather than adding, so a huge location plus length
    // cannot overflow.
    if (range.location >= 0 && range.length >= 0 && range.location <= size && range.length <= size - range.location)
        return true;
    NSLog("%s: range {%ld, %ld} is outside a string of length %ld; nothing changes", caller, range.location,
          range.length, size);
    return false;
}

}  // namespace

// Retains the object according to its kind, and the destructor releases it by the same kind.
// Booleans are neither retained nor released; the shared constants live until unload.
CTHeldValue::CTHeldValue(CFAttributeValue value) : value_(value)
{
    switch (value_.kind()) {
    case CFAttributeValue::Kind::Font: CFRetain(static_cast<CTFontRef>(object())); break;
    case CFAttributeValue::Kind::Color: CGColorRetain(static_cast<CGColorRef>(const_cast<void*>(object()))); break;
    case CFAttributeValue::Kind::ParagraphStyle: CFRetain(static_cast<CTParagraphStyleRef>(object())); break;
    case CFAttributeValue::Kind::Boolean: break;  // never released
    case CFAttributeValue::Kind::Number: CFRetain(static_cast<CFNumberRef>(object())); break;
    }
}

CTHeldValue::CTHeldValue(const CTHeldValue& o) : CTHeldValue(o.value_) {}

CTHeldValue& CTHeldValue::operator=(const CTHeldValue& o)
{
    // Copy-and-swap: the copy retains o's object, and the copy's destructor releases what this
    // held before.
    if (this != &o) {
        CTHeldValue copy(o);
        std::swap(value_, copy.value_);
    }
    return *this;
}

CTHeldValue::~CTHeldValue()
{
    switch (value_.kind()) {
    case CFAttributeValue::Kind::Font: CFRelease(static_cast<CTFontRef>(object())); break;
    case CFAttributeValue::Kind::Color: CGColorRelease(static_cast<CGColorRef>(const_cast<void*>(object()))); break;
    case CFAttributeValue::Kind::ParagraphStyle: CFRelease(static_cast<CTParagraphStyleRef>(object())); break;
    case CFAttributeValue::Kind::Boolean: break;
    case CFAttributeValue::Kind::Number: CFRelease(static_cast<CFNumberRef>(object())); break;
    }
}

// Takes a byte index. Past the end it answers the last run's attributes, so text added at the end
// inherits from what precedes it; it is null only when there are no runs.
const Attributes* CFAttributedString::attributesAt(CFIndex index) const
{
    CFIndex start = 0;
    for (const Run& run : runs) {
        if (index < start + run.length) return &run.attributes;
        start += run.length;
    }
    return runs.empty() ? nullptr : &runs.back().attributes;
}

const void* CFAttributedString::attributeAt(CFIndex index, const char* name, CFAttributeValue::Kind kind) const
{
    const Attributes* attributes = attributesAt(index);
    if (!attributes) return nullptr;
    for (const auto& [key, value] : *attributes)
        if (key == name) return value.kind() == kind ? value.object() : nullptr;
    return nullptr;
}

CTFontRef CFAttributedString::fontAt(CFIndex index) const
{
    auto font = static_cast<CTFontRef>(attributeAt(index, kCTFontAttributeName, CFAttributeValue::Kind::Font));
    // Falls back to CTDefaultFont where no font is set.
    return font ? font : CTDefaultFont();
}

CTRef<CFAttributedString>
CFAttributedString::concatenate(const std::vector<std::pair<CFAttributedStringRef, CFRange>>& pieces)
{
    // Ranges here are byte offsets, passed straight to std::string::append. Each source run is
    // clipped to its piece: a run over bytes 0..10 with a range 4..7 adds a run of 3.
    CTRef<CFAttributedString> result = CTRef<CFAttributedString>::adopt(new CFAttributedString);
    for (const auto& [source, range] : pieces) {
        result->text.append(source->text, size_t(range.location), size_t(range.length));
        CFIndex start = 0;
        for (const Run& run : source->runs) {
            CFIndex from = std::max(start, range.location),
                    to = std::min(start + run.length, range.location + range.length);
            if (from < to) result->runs.push_back({to - from, run.attributes});
            start += run.length;
        }
    }
    // Joins the end of one piece to the start of the next when their attributes match.
    mergeRuns(*result.get());
    return result;
}

CFMutableAttributedStringRef CFAttributedStringCreateMutable()
{
    return new CFAttributedString;
}

CFAttributedStringRef CFRetain(CFAttributedStringRef string)
{
    if (string) const_cast<CFAttributedString*>(string)->retain();
    return string;
}

void CFRelease(CFAttributedStringRef string)
{
    if (string) const_cast<CFAttributedString*>(string)->release();
}

CFIndex CFAttributedStringGetLength(CFAttributedStringRef string)
{
    return string ? CTUTF16Length(string->text) : 0;
}

const std::string& CFAttributedStringGetString(CFAttributedStringRef string)
{
    static const auto& empty = *DispatchShutdown::freedAtUnload(new std::string);  // a plugin unloaded frees it
    return string ? string->text : empty;
}

void CFAttributedStringReplaceString(CFMutableAttributedStringRef string, CFRange range, std::string_view text)
{
    if (!string || !onText(*string, range, "CFAttributedStringReplaceString")) return;
    range = CTByteRange(string->text, range);
    std::string replacement = validUTF8(text);
    Attributes inherited;
    // Picks the byte whose attributes the new text takes: the first replaced byte, or the one
    // before it for a pure insertion, or byte 0 at the start. Inserting at the end of "ab" reads
    // byte 1.
    CFIndex from = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
    if (const Attributes* a = string->attributesAt(from)) inherited = *a;
    // Splitting at both ends makes first..last cover exactly the replaced bytes. The second split
    // sees the same offsets, since splitting moves no text.
    size_t first = splitAt(*string, range.location);
    size_t last = splitAt(*string, range.location + range.length);
    string->runs.erase(string->runs.begin() + std::ptrdiff_t(first), string->runs.begin() + std::ptrdiff_t(last));
    if (!replacement.empty())
        string->runs.insert(string->runs.begin() + std::ptrdiff_t(first), {CFIndex(replacement.size()), inherited});
    // The text changes only after the runs, because attributesAt and splitAt above work on the old
    // offsets.
    string->text.replace(size_t(range.location), size_t(range.length), replacement);
    mergeRuns(*string);
}

void CFAttributedStringSetAttribute(CFMutableAttributedStringRef string, CFRange range, CFStringRef name,
                                    CFAttributeValue value)
{
    // A null value object is refused along with a null string, name or bad range.
    if (!string || !name || !value.object() || !onText(*string, range, "CFAttributedStringSetAttribute")) return;
    range = CTByteRange(string->text, range);
    size_t first = splitAt(*string, range.location);
    size_t last = splitAt(*string, range.location + range.length);
    for (size_t i = first; i < last; ++i) {
        Attributes& attributes = string->runs[i].attributes;
        // lower_bound finds the name's place, so an existing entry is replaced or a new one is
        // inserted in the order the next lookup expects.
        auto at = std::lower_bound(attributes.begin(), attributes.end(), name,
                                   [](const auto& entry, const char* key) { return entry.first < key; });
        if (at != attributes.end() && at->first == name)
            at->second = CTHeldValue(value);
        else
            attributes.insert(at, {name, CTHeldValue(value)});
    }
    mergeRuns(*string);
}

const void* CFAttributedStringGetAttribute(CFAttributedStringRef string, CFIndex location, CFStringRef name,
                                           CFRange* effectiveRange)
{
    // Zeroed first, so the caller sees {0, 0} on every early return.
    if (effectiveRange) *effectiveRange = CFRangeMake(0, 0);
    if (!string || !name || location < 0 || location >= CTUTF16Length(string->text)) return nullptr;
    // From here on the location is a byte offset, matching the run lengths.
    location = CTByteOffset(string->text, location);
    const std::vector<CFAttributedString::Run>& runs = string->runs;
    auto valueOf = [name](const CFAttributedString::Run& run) -> const void* {
        for (const auto& [key, value] : run.attributes)
            if (key == name) return value.object();
        return nullptr;
    };
    size_t k = 0;
    CFIndex start = 0;
    while (location >= start + runs[k].length) start += runs[k++].length;
    const void* found = valueOf(runs[k]);
    if (effectiveRange) {
        // Neighbouring runs differ in some attribute, not necessarily in this one.
        CFIndex from = start, to = start + runs[k].length;
        // Grows the range over neighbours holding the same pointer under this name, then converts
        // it back to UTF-16. With bold over 0..3 and bold plus red over 3..5, asking for bold at 4
        // gives 0..5.
        for (size_t i = k; i > 0 && valueOf(runs[i - 1]) == found; --i) from -= runs[i - 1].length;
        for (size_t i = k + 1; i < runs.size() && valueOf(runs[i]) == found; ++i) to += runs[i].length;
        *effectiveRange = CTUTF16Range(string->text, CFRangeMake(from, to - from));
    }
    return found;
}

}  // namespace tessel

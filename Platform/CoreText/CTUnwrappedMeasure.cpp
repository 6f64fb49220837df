// Sizes of unwrapped text kept between calls, so that measuring a text one key longer lays out the
// piece that changed rather than the whole text again.
//
// With no width limit a paragraph is one line, as wide as the sum of its glyphs' advances. Cut
// after a space and before a letter, or after a letter and before a space, its pieces shape to the
// same glyphs and advances as the whole when no lookup the face may apply to Latin text takes in
// both the space and that letter (a substitution, a kerning pair or a context spanning the cut
// would), the text runs left to right, and each piece keeps the script it has in the whole: in
// printable ASCII every piece starts with a Latin letter, or with a space and a Latin letter,
// which the common characters about it take, as they do in the whole. Advances are whole Pango
// units, so their sums come out the same in any order.

#include <hb-ot.h>
#include "Dispatch/DispatchShutdown.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "CTFontMetrics.h"
#include "CTInternal.h"

namespace tessel {

namespace {

// Past these the kept measures are dropped and gathered again.
constexpr size_t kMaxPieces = 50000;
constexpr size_t kMaxParagraphBytes = size_t(8) << 20;

// A piece's or a paragraph's figures: advance in Pango units, the white space that ends it, the
// tallest face's metrics. A negative width: it cannot be measured in pieces.
struct Measure {
    long width = 0;
    double trailing = 0;
    double ascent = 0, descent = 0;
};

// Where a face lets a paragraph be cut: before which ASCII letters that follow a space.
struct CutRule {
    PangoFont* font = nullptr;  // referenced; the face the whole text must be shaped with
    bool usable = false;
    std::array<bool, 128> cutBefore{};
    // Before which spaces that follow these ASCII letters.
    std::array<bool, 128> cutBeforeSpaceAfter{};
};

struct Kept {
    std::unordered_map<std::string, CutRule> rules;       // by font
    std::unordered_map<std::string, Measure> pieces;      // by font, NUL, text
    std::unordered_map<std::string, Measure> paragraphs;  // the same
    size_t paragraphBytes = 0;
    // The last paragraph measured in pieces (its key), and the measure up to each piece's end.
    std::string lastKey;
    std::vector<std::pair<size_t, Measure>> lastEnds;

    void forget()
    {
        for (auto& [key, rule] : rules)
            if (rule.font) g_object_unref(rule.font);
        rules.clear();
        pieces.clear();
        paragraphs.clear();
        paragraphBytes = 0;
        lastKey.clear();
        lastEnds.clear();
    }
};

// Only used under the text lock; never destroyed, as threads may measure while the program exits.
Kept& kept()
{
    static Kept* k = DispatchShutdown::freedAtUnload(new Kept);
    return *k;
}

bool hasTable(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const bool present = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return present;
}

bool hasFeature(hb_face_t* face, hb_tag_t table, hb_tag_t feature)
{
    unsigned count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(count);
    hb_ot_layout_table_get_feature_tags(face, table, 0, &count, tags.data());
    return std::find(tags.begin(), tags.begin() + count, feature) != tags.begin() + count;
}

// Every glyph of the lookups that take in the space, among those the face may apply to Latin text
// (its Latin and default scripts, any language, any feature).
hb_set_t* glyphsBesideTheSpace(hb_face_t* face, hb_codepoint_t space)
{
    hb_set_t* touched = hb_set_create();
    const hb_tag_t scripts[] = {HB_TAG('l', 'a', 't', 'n'), HB_TAG('D', 'F', 'L', 'T'), HB_TAG('d', 'f', 'l', 't'),
                                HB_TAG_NONE};
    hb_set_t* sets[4] = {hb_set_create(), hb_set_create(), hb_set_create(), hb_set_create()};
    for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        hb_set_t* lookups = hb_set_create();
        hb_ot_layout_collect_lookups(face, table, scripts, nullptr, nullptr, lookups);
        for (hb_codepoint_t i = HB_SET_VALUE_INVALID; hb_set_next(lookups, &i);) {
            for (hb_set_t* set : sets) hb_set_clear(set);
            hb_ot_layout_lookup_collect_glyphs(face, table, i, sets[0], sets[1], sets[2], sets[3]);
            if (std::none_of(std::begin(sets), std::end(sets), [&](hb_set_t* set) { return hb_set_has(set, space); }))
                continue;
            for (hb_set_t* set : sets) hb_set_union(touched, set);
        }
        hb_set_destroy(lookups);
    }
    for (hb_set_t* set : sets) hb_set_destroy(set);
    return touched;
}

// The glyphs and positions of the text shaped alone, as Latin left to right.
std::vector<std::pair<hb_codepoint_t, hb_glyph_position_t>> shapedAlone(hb_font_t* font, std::string_view text)
{
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    std::vector<std::pair<hb_codepoint_t, hb_glyph_position_t>> shaped;
    for (unsigned i = 0; i < count; ++i) shaped.push_back({infos[i].codepoint, positions[i]});
    hb_buffer_destroy(buffer);
    return shaped;
}

// The letter and a space shape together as each does alone. A pair lookup may match the space as
// a glyph of no class it lists, which the lookup's glyphs then leave out: shaping them shows it.
bool shapesApartFromTheSpace(hb_font_t* font, char letter)
{
    const char both[2] = {letter, ' '};
    auto together = shapedAlone(font, std::string_view(both, 2));
    auto apart = shapedAlone(font, std::string_view(both, 1));
    const auto space = shapedAlone(font, std::string_view(both + 1, 1));
    apart.insert(apart.end(), space.begin(), space.end());
    return std::equal(together.begin(), together.end(), apart.begin(), apart.end(), [](const auto& a, const auto& b) {
        return a.first == b.first && a.second.x_advance == b.second.x_advance &&
               a.second.y_advance == b.second.y_advance && a.second.x_offset == b.second.x_offset &&
               a.second.y_offset == b.second.y_offset;
    });
}

CutRule cutRuleOf(PangoFontDescription* description)
{
    CutRule rule;
    rule.font = pango_context_load_font(CTPangoContext(), description);
    hb_font_t* hb = rule.font ? pango_font_get_hb_font(rule.font) : nullptr;
    hb_codepoint_t space = 0;
    if (!hb || !hb_font_get_nominal_glyph(hb, ' ', &space)) return rule;
    hb_face_t* face = hb_font_get_face(hb);
    // The AAT tables are not looked into, nor the old kerning table, which applies where the
    // layout tables have no kerning.
    for (hb_tag_t tag : {HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'), HB_TAG('k', 'e', 'r', 'x'),
                         HB_TAG('t', 'r', 'a', 'k')})
        if (hasTable(face, tag)) return rule;
    if (hasTable(face, HB_TAG('k', 'e', 'r', 'n')) && !hasFeature(face, HB_OT_TAG_GPOS, HB_TAG('k', 'e', 'r', 'n')))
        return rule;
    hb_set_t* touched = glyphsBesideTheSpace(face, space);
    for (char c = 'A'; c <= 'z'; ++c) {
        hb_codepoint_t glyph = 0;
        if (std::isalpha(static_cast<unsigned char>(c)) && hb_font_get_nominal_glyph(hb, hb_codepoint_t(c), &glyph)) {
            rule.cutBefore[size_t(c)] = !hb_set_has(touched, glyph);
            rule.cutBeforeSpaceAfter[size_t(c)] = rule.cutBefore[size_t(c)] && shapesApartFromTheSpace(hb, c);
        }
    }
    hb_set_destroy(touched);
    rule.usable = true;
    return rule;
}

const CutRule& cutRuleFor(const std::string& fontKey, PangoFontDescription* description)
{
    Kept& k = kept();
    auto found = k.rules.find(fontKey);
    if (found == k.rules.end()) found = k.rules.emplace(fontKey, cutRuleOf(description)).first;
    return found->second;
}

// One piece laid out alone, as the whole's line builds its figures.
Measure shapedPiece(CFAttributedStringRef string, CFRange range, const CutRule& rule)
{
    PangoLayout* layout = CTMakeLayout(string, range, -1, kCTLineBreakByClipping);
    Measure measure;
    measure.width = -1;
    if (pango_layout_get_line_count(layout) == 1) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        Measure m;
        bool plain = line->resolved_dir != PANGO_DIRECTION_RTL;
        for (GSList* l = line->runs; plain && l; l = l->next) {
            auto* run = static_cast<PangoGlyphItem*>(l->data);
            PangoFont* font = run->item->analysis.font;
            plain = font == rule.font && (run->item->analysis.level & 1) == 0;
            if (!plain) break;
            const CTFontMetrics metrics = CTFontMetricsOf(font);
            m.ascent = std::max(m.ascent, metrics.ascent);
            m.descent = std::max(m.descent, metrics.descent);
            m.width += pango_glyph_string_get_width(run->glyphs);
        }
        if (plain) {
            m.trailing = CTTrailingWhitespace(line, pango_layout_get_text(layout));
            measure = m;
        }
    }
    g_object_unref(layout);
    return measure;
}

bool cuttable(const CutRule& rule, char c)
{
    return rule.cutBefore[size_t(static_cast<unsigned char>(c) & 0x7F)];
}

// The end of the piece that starts at `from`: before the next letter after a space the face lets
// the text be cut before, or before a space between such a letter and any letter (where the face
// kerns the space with the letter after it, as many do with "T", the space goes with that letter).
// A cut depends on the bytes just before and after it.
size_t pieceEnd(std::string_view text, size_t from, const CutRule& rule)
{
    for (size_t i = from + 1; i < text.size(); ++i) {
        if (text[i - 1] == ' ' && cuttable(rule, text[i])) return i;
        if (text[i] == ' ' && rule.cutBeforeSpaceAfter[size_t(static_cast<unsigned char>(text[i - 1]) & 0x7F)] &&
            i + 1 < text.size() &&
            std::isalpha(static_cast<unsigned char>(text[i + 1])))
            return i;
    }
    return text.size();
}

// How many bytes two strings share from their start, compared a block at a time.
size_t sharedPrefix(std::string_view a, std::string_view b)
{
    constexpr size_t kBlock = 64;
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The range lies within one run of attributes.
bool withinOneRun(CFAttributedStringRef string, CFRange range)
{
    CFIndex start = 0;
    for (const CFAttributedString::Run& run : string->runs) {
        if (range.location >= start && range.location + range.length <= start + run.length) return true;
        start += run.length;
    }
    return false;
}

// `keep`: the paragraph is kept by its text, for texts of several paragraphs; the last one measured
// is kept in pieces all the same.
std::optional<Measure> paragraphMeasure(CFAttributedStringRef string, CFRange paragraph, const std::string& fontKey,
                                        const CutRule& rule, bool keep)
{
    Kept& k = kept();
    const std::string_view text(string->text.data() + paragraph.location, size_t(paragraph.length));
    std::string key = fontKey;
    key.push_back('\0');
    const size_t keyStart = key.size();
    key.append(text);
    if (keep) {
        if (auto found = k.paragraphs.find(key); found != k.paragraphs.end()) {
            if (found->second.width < 0) return std::nullopt;
            return found->second;
        }
    }
    // The pieces the last paragraph shares with this one: those that end before the first byte
    // that differs, with the byte after their end the same, as a cut depends only on the bytes
    // about it.
    const size_t same = sharedPrefix(key, k.lastKey);
    std::vector<std::pair<size_t, Measure>>& ends = k.lastEnds;
    if (same <= keyStart) ends.clear();
    while (!ends.empty() && ends.back().first + 1 >= same - keyStart) ends.pop_back();
    k.lastKey = std::move(key);
    const std::string_view font(k.lastKey.data(), keyStart);
    size_t from = ends.empty() ? 0 : ends.back().first;
    Measure sum = ends.empty() ? Measure{} : ends.back().second;
    while (from < text.size()) {
        const size_t to = pieceEnd(text, from, rule);
        std::string pieceKey(font);
        pieceKey.append(text.substr(from, to - from));
        const CFRange range = CFRangeMake(paragraph.location + CFIndex(from), CFIndex(to - from));
        // A piece over runs of other attributes may shape apart where they meet: it is measured
        // where it is, and not kept for the same text elsewhere.
        Measure unkept;
        const Measure* measured = &unkept;
        if (withinOneRun(string, range)) {
            auto found = k.pieces.find(pieceKey);
            if (found == k.pieces.end()) {
                if (k.pieces.size() >= kMaxPieces) k.pieces.clear();
                found = k.pieces.emplace(std::move(pieceKey), shapedPiece(string, range, rule)).first;
            }
            measured = &found->second;
        } else {
            unkept = shapedPiece(string, range, rule);
        }
        const Measure& piece = *measured;
        if (piece.width < 0) {
            sum.width = -1;
            break;
        }
        sum.width += piece.width;
        sum.trailing = piece.trailing;
        sum.ascent = std::max(sum.ascent, piece.ascent);
        sum.descent = std::max(sum.descent, piece.descent);
        ends.push_back({to, sum});
        from = to;
    }
    if (keep) {
        if (k.paragraphBytes + k.lastKey.size() > kMaxParagraphBytes) {
            k.paragraphs.clear();
            k.paragraphBytes = 0;
        }
        k.paragraphBytes += k.lastKey.size();
        k.paragraphs.emplace(k.lastKey, sum);
    }
    if (sum.width < 0) {
        k.lastKey.clear();
        ends.clear();
        return std::nullopt;
    }
    return sum;
}

bool printableOrLineFeed(char c)
{
    return c == '\n' || (c >= 0x20 && c <= 0x7E);
}

// Printable ASCII and line feeds only, eight bytes a step where none is below a space or past the
// tilde.
bool printableOrLineFeed(std::string_view text)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const uint64_t deletes = word ^ (kOnes * 0x7F);
        const bool plain = (word & kHighBits) == 0 && ((word - kOnes * 0x20) & ~word & kHighBits) == 0 &&
                           ((deletes - kOnes) & ~deletes & kHighBits) == 0;
        if (!plain && !std::all_of(text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(i + 8),
                                   [](char c) { return printableOrLineFeed(c); }))
            return false;
    }
    return std::all_of(text.begin() + std::ptrdiff_t(i), text.end(), [](char c) { return printableOrLineFeed(c); });
}

CTFontRef fontOf(const CFAttributedString::Attributes& attributes)
{
    for (const auto& [name, value] : attributes)
        if (name == kCTFontAttributeName && value.kind() == CFAttributeValue::Kind::Font)
            return static_cast<CTFontRef>(value.object());
    return CTDefaultFont();
}

// The font of every run the range touches, when they are one.
CTFontRef oneFontOver(CFAttributedStringRef string, CFRange range)
{
    CTFontRef font = string->fontAt(range.location);
    CFIndex start = 0;
    for (const CFAttributedString::Run& run : string->runs) {
        if (start < range.location + range.length && start + run.length > range.location) {
            CTFontRef other = fontOf(run.attributes);
            if (other != font && !pango_font_description_equal(other->description, font->description)) return nullptr;
        }
        start += run.length;
    }
    return font;
}

}  // namespace

bool CTMeasureUnwrappedLines(CFAttributedStringRef string, CFRange range, std::vector<CTLineExtent>& lines)
{
    const std::string_view text(string->text.data() + range.location, size_t(range.length));
    if (!printableOrLineFeed(text)) return false;
    CTDefaultFont();
    CTFontRef font = oneFontOver(string, range);
    if (!font) return false;
    char* description = pango_font_description_to_string(font->description);
    const std::string fontKey = description;
    g_free(description);
    auto lock = CTTextLock();
    const CutRule& rule = cutRuleFor(fontKey, font->description);
    if (!rule.usable) return false;
    std::vector<CTLineExtent> measured;
    const size_t firstBreak = text.find('\n');
    const bool severalParagraphs = firstBreak != std::string_view::npos && firstBreak + 1 < text.size();
    for (size_t start = 0; start < text.size();) {
        const size_t separator = std::min(text.find('\n', start), text.size());
        const size_t end = std::min(separator + 1, text.size());
        CTLineExtent line;
        line.end = range.location + CFIndex(end);
        if (separator > start) {
            const std::optional<Measure> m =
                paragraphMeasure(string, CFRangeMake(range.location + CFIndex(start), CFIndex(separator - start)),
                                 fontKey, rule, severalParagraphs);
            if (!m) return false;
            line.ascent = m->ascent;
            line.descent = m->descent;
            line.visibleWidth = double(m->width) / PANGO_SCALE - m->trailing;
        }
        if (line.ascent <= 0 && line.descent <= 0) {
            // A line with no glyph takes its height from the font at its place.
            CTFontRef here = string->fontAt(range.location + CFIndex(start));
            line.ascent = here->ascent;
            line.descent = here->descent;
        }
        measured.push_back(line);
        start = end;
    }
    lines = std::move(measured);
    return true;
}

void CTForgetUnwrappedMeasures()
{
    kept().forget();
}

}  // namespace tessel

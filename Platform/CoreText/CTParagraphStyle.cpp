/*
 * Builds paragraph styles from a settings array and retains or releases them through each style's
 * own count.
 */
#include "CoreText/CTParagraphStyle.h"

#include "CTInternal.h"

namespace tessel {

CTParagraphStyleRef CTParagraphStyleCreate(const CTParagraphStyleSetting* settings, size_t settingCount)
{
    auto* style = new CTParagraphStyle;
    for (size_t i = 0; settings && i < settingCount; ++i) {
        const CTParagraphStyleSetting& s = settings[i];
        // Only a line break mode setting of exactly the enum's size and with a value is read; a
        // later one overrides an earlier one.
        if (s.specifier == kCTParagraphStyleSpecifierLineBreakMode && s.valueSize == sizeof(CTLineBreakMode) && s.value) {
            auto mode = *static_cast<const CTLineBreakMode*>(s.value);
            // A mode past 5 leaves the style's mode as it was.
            if (mode <= kCTLineBreakByTruncatingMiddle) style->lineBreakMode = mode;
        }
    }
    return style;
}

CTParagraphStyleRef CFRetain(CTParagraphStyleRef style)
{
    if (style) const_cast<CTParagraphStyle*>(style)->retain();
    return style;
}

void CFRelease(CTParagraphStyleRef style)
{
    if (style) const_cast<CTParagraphStyle*>(style)->release();
}

}  // namespace tessel

#include "TesselSDK/remote/service/QZServiceTextQuote.h"

namespace tessel {

namespace {

constexpr std::size_t kQuotedBytes = 200;

}  // namespace

std::string QZQuoteServiceText(const std::string& text)
{
    if (text.size() <= kQuotedBytes) return text;
    std::size_t cut = kQuotedBytes;
    // Not inside a UTF-8 sequence: back up over its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace tessel

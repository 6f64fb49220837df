/*
 * Upper-cases valid UTF-8 with an ICU case map. The input comes back unchanged when it is empty or
 * ill-formed, or when any ICU call fails.
 */
#include "Foundation/NSStringCase.h"

#include "Foundation/NSString.h"

#include <unicode/ucasemap.h>

#include <memory>

namespace tessel {

std::string NSStringUppercaseString(std::string_view utf8)
{
    if (utf8.empty() || !NSStringIsValidUTF8(utf8)) return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    // The unique_ptr closes the map on every return path.
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    if (U_FAILURE(status)) return std::string(utf8);
    // The buffer starts with room for expansion. On overflow ICU reports the exact length needed,
    // and the second attempt uses it.
    std::string upper(utf8.size() * 3 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t length = ucasemap_utf8ToUpper(map.get(), upper.data(), int32_t(upper.size()), utf8.data(),
                                                    int32_t(utf8.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            upper.assign(std::size_t(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(utf8);
        // The string is cut to the length written, which drops the unused part of the buffer.
        upper.resize(std::size_t(length));
        return upper;
    }
    return std::string(utf8);
}

}  // namespace tessel

#pragma once
// Header field names compare without regard to ASCII case.

#include <string_view>

namespace tessel {

bool NSHTTPHeaderNamesEqual(std::string_view a, std::string_view b);

}  // namespace tessel

/*
 * True only for a nonempty name within the length limit, not "." or "..", without slash, backslash
 * or NUL.
 */
#include "TesselSDK/remote/files/QZSafePathName.h"

namespace tessel {

bool QZIsSafeResourceIdentifier(const std::string& name)
{
    return !name.empty() && name.size() <= kQZMaximumPathNameLength && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace tessel

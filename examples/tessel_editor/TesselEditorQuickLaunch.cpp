/*
 * Gets the tool table's keys from the resource bundle's plugins in sorted order, and joins them
 * with commas for a message that names the tools.
 */
#include "TesselEditorQuickLaunch.h"

#include "TesselSDKFoundation/QZSDKResources.h"

#include <algorithm>

namespace tessel {

namespace tessel_editor {

std::vector<std::string> toolKeys()
{
    std::vector<std::string> keys = QZSDKResources::plugins().allKeys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string joinedToolKeys()
{
    std::string joined;
    // A separator goes in only once something has been joined: with keys a and b, the result is
    // "a" and then "a, b".
    for (const std::string& key : toolKeys()) joined += (joined.empty() ? "" : ", ") + key;
    return joined;
}

}  // namespace tessel_editor

}  // namespace tessel

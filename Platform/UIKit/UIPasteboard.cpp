/*
 * Keeps named pasteboards in one process-wide map, each holding one optional string. A static
 * mutex guards the map and each pasteboard's own mutex guards its string, so a read never sees
 * half of a write.
 */
#include "UIKit/UIPasteboard.h"
#include "Dispatch/DispatchShutdown.h"

#include <map>

namespace tessel {

// Lookup and insertion share one lock, so two callers creating the same new name get the same
// pasteboard, not two.
std::shared_ptr<UIPasteboard> UIPasteboard::pasteboardWithName(const std::string& name, bool create)
{
    static std::mutex registryMutex;
    static auto& pasteboards = *DispatchShutdown::freedAtUnload(
        new std::map<std::string, std::shared_ptr<UIPasteboard>>);  // a plugin unloaded frees it
    std::lock_guard<std::mutex> lock(registryMutex);
    auto found = pasteboards.find(name);
    if (found != pasteboards.end()) return found->second;
    if (!create) return nullptr;
    std::shared_ptr<UIPasteboard> pasteboard = NSObject::create<UIPasteboard>();
    pasteboards.emplace(name, pasteboard);
    return pasteboard;
}

std::optional<std::string> UIPasteboard::string() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return string_;
}

void UIPasteboard::setString(const std::optional<std::string>& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    string_ = text;
}

}  // namespace tessel

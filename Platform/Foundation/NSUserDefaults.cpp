/*
 * Keeps one shared defaults object, created on first use under sharedMutex from the sandbox root
 * and bundle identifier of that moment. initWithPath loads the stored property list once.
 * objectForKey and setObject then work on the in-memory dictionary under the object's own mutex.
 * setObject marks the object dirty, and synchronize writes the whole dictionary back only when
 * dirty is set.
 */
#include "Foundation/NSUserDefaults.h"
#include "Dispatch/DispatchShutdown.h"

#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/PlatformSettings.h"

#include <filesystem>

namespace tessel {

namespace {

std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<NSUserDefaults>& sharedInstance()
{
    static auto& instance =
        *DispatchShutdown::freedAtUnload(new std::shared_ptr<NSUserDefaults>);  // a plugin unloaded frees it
    return instance;
}

}  // namespace

void NSUserDefaults::initWithPath(std::string path)
{
    path_ = std::move(path);
    std::error_code ec;
    // A missing file leaves the empty dictionary. A file that can't be read or isn't a dictionary
    // is logged and also leaves it empty, so the first synchronize after a change replaces that
    // file.
    if (std::filesystem::exists(path_, ec)) {
        std::shared_ptr<NSError> error;
        Value stored = Value::fromPropertyListFile(path_, &error);
        if (stored.isDictionary())
            values_ = stored;
        else
            NSLog("%s %@", "-[NSUserDefaults init]",
                  error ? error->localizedDescription() : std::string("not a dictionary"));
    }
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults()
{
    std::lock_guard lock(sharedMutex());
    auto& instance = sharedInstance();
    if (!instance) {
        auto path = std::filesystem::path(PlatformSettings::sandboxRoot()) / "Library" / "Preferences" /
                    (PlatformSettings::bundleIdentifier() + ".plist");
        instance = NSObject::create<NSUserDefaults>(&NSUserDefaults::initWithPath, path.string());
        DispatchShutdown::emptiedAtUnload(instance);
    }
    return instance;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    std::lock_guard lock(sharedMutex());
    sharedInstance().reset();
}

Value NSUserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return values_[key];
}

void NSUserDefaults::setObject(const Value& value, std::string_view key)
{
    // Trial-encodes the value as a binary property list before taking the lock, so a value that
    // couldn't be written later is refused now. Nil skips the check and goes on to remove the key.
    if (!value.isNil()) {
        std::shared_ptr<NSError> error;
        if (!value.toPropertyList(NSPropertyListFormat::Binary, &error)) {
            NSLog("%s %@", "-[NSUserDefaults setObject:forKey:]", error->localizedDescription());
            return;
        }
    }
    std::lock_guard lock(mutex_);
    values_.setObject(value, key);
    dirty_ = true;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    std::error_code ec;
    // A failure to create the folders is ignored here; it then shows up as a failed write.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    std::shared_ptr<NSError> error;
    if (!values_.writePropertyListToFile(path_, NSPropertyListFormat::Binary, &error)) {
        NSLog("%s %@", "-[NSUserDefaults synchronize]", error->localizedDescription());
        return false;
    }
    // dirty_ is cleared only after a successful write, so a failed synchronize is tried again on
    // the next call.
    dirty_ = false;
    return true;
}

}  // namespace tessel

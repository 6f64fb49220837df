/*
 * Keeps one process-wide map from name to class behind a single mutex, and answers class-side
 * questions. Selectors are looked up in each class's own method map. Derivation between two
 * registered classes is decided by running one class's null-pointer thrower inside the other's
 * catcher.
 */
#include "Foundation/NSClass.h"
#include "Dispatch/DispatchShutdown.h"

#include <mutex>

namespace tessel {

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string first.
    std::map<std::string, std::shared_ptr<const NSClass>, std::less<>> classes;
};

Registry& registry()
{
    static auto* r = DispatchShutdown::freedAtUnload(
        new Registry);  // classes are made by name as long as the process or the plugin lives
    return *r;
}

}  // namespace

NSClass::NSClass(std::string name, Factory factory, ClassMethods classMethods)
    : name_(std::move(name)), factory_(std::move(factory)), classMethods_(std::move(classMethods))
{
}

Value NSClass::performSelector(std::string_view selector) const
{
    auto it = classMethods_.find(selector);
    return it == classMethods_.end() ? Value() : it->second();
}

bool NSClass::respondsToSelector(std::string_view selector) const
{
    return classMethods_.find(selector) != classMethods_.end();
}

bool NSClass::isSubclassOfClass(const NSClass& base) const
{
    // This class throws its own null T*, and base's catcher tries to catch it as base's type. If
    // either hook is missing, as for classes made from a name and factory only, the answer is
    // false.
    return throwNull_ && base.catchesAsThis_ && base.catchesAsThis_(throwNull_);
}

void NSClass::registerClass(std::shared_ptr<const NSClass> cls)
{
    if (!cls) return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The registry holds shared ownership, so a caller still holding a class that is later
    // replaced or unregistered keeps a valid object.
    r.classes.insert_or_assign(cls->name(), std::move(cls));
}

void NSClass::unregisterClass(std::string_view name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Unregistering an unknown name does nothing.
    if (auto it = r.classes.find(name); it != r.classes.end()) r.classes.erase(it);
}

std::shared_ptr<const NSClass> NSClassFromString(std::string_view name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

}  // namespace tessel

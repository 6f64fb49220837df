#include "TesselSDK/remote/store/QZContentStoreShippedPacks.h"

#include <map>
#include <set>

#include "CoreData/NSAttributeDescription.h"
#include "CoreData/NSEntityDescription.h"
#include "CoreData/NSFetchRequest.h"
#include "CoreData/NSManagedObject.h"
#include "CoreData/NSManagedObjectContext.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPersistentStoreCoordinator.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"
#include "TesselSDK/remote/store/QZContentStoreRecordCopies.h"

namespace tessel {

namespace {

constexpr const char* kMethod = "-[QZTesselContentManager addShippedPacksMissingFromStore]";

std::set<std::string> withdrawnByService()
{
    std::set<std::string> identifiers;
    const Value stored = NSUserDefaults::standardUserDefaults()->objectForKey(kQZContentPacksWithdrawnByServiceKey);
    if (const Value::Array* all = stored.asArray())
        for (const Value& identifier : *all)
            if (identifier.isString()) identifiers.insert(identifier.stringValue());
    return identifiers;
}

// The prebuilt store's packs with their items, read from the bundle's file as it is: nothing is
// written for it, so a root that cannot be written still gets the shipped packs.
std::optional<std::vector<QZStoredPackCopy>> readShippedPacks(const std::string& prebuiltPath)
{
    const Value options = Value::dictionary({{NSReadOnlyPersistentStoreOption, true}});
    return QZReadStoredPacks(prebuiltPath, options, kMethod, "The prebuilt store does not open");
}

}  // namespace

std::vector<std::string>
QZAddShippedPacksMissingFromStore(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator,
                                  const std::string& prebuiltPath)
{
    std::optional<std::vector<QZStoredPackCopy>> shipped = readShippedPacks(prebuiltPath);
    if (!shipped || shipped->empty()) return {};
    const std::set<std::string> withdrawn = withdrawnByService();
    std::vector<std::string> added;
    auto context = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    context->performBlockAndWait([&] {
        // Each shipped pack looked up by its identifier: the store may list many more packs.
        std::set<std::string> held;
        for (const QZStoredPackCopy& copy : *shipped) {
            const std::string name = copy.pack.value("identifier").stringValue();
            if (name.empty() || held.count(name) || withdrawn.count(name)) continue;
            if (!QZFetchStoredPacksNamed(*context, name).empty()) {
                held.insert(name);
                continue;
            }
            if (!QZInsertStoredPack(*context, copy)) continue;
            held.insert(name);
            added.push_back(name);
        }
        if (!context->hasChanges()) return;
        std::shared_ptr<NSError> error;
        if (!context->save(&error)) {
            NSLog("%s %@", kMethod,
                  NSStringWithFormat("The shipped packs could not be added: %@",
                                     error ? error->localizedDescription() : std::string()));
            added.clear();
        }
    });
    if (!added.empty()) {
        std::string names;
        for (const std::string& name : added) names += (names.empty() ? "" : ", ") + name;
        NSLog("%s %@", kMethod,
              NSStringWithFormat("The store lacked shipped packs; added from the prebuilt store: %@", names));
    }
    return added;
}

void QZRememberContentPacksWithdrawnByService(const std::vector<std::string>& identifiers)
{
    if (identifiers.empty()) return;
    std::set<std::string> all = withdrawnByService();
    all.insert(identifiers.begin(), identifiers.end());
    Value::Array stored;
    for (const std::string& identifier : all) stored.push_back(Value(identifier));
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(std::move(stored)), kQZContentPacksWithdrawnByServiceKey);
    defaults->synchronize();
}

}  // namespace tessel

#include "TesselSDK/remote/store/QZContentStoreRecordCopies.h"

#include "CoreData/NSEntityDescription.h"
#include "CoreData/NSFetchRequest.h"
#include "CoreData/NSManagedObject.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPersistentStoreCoordinator.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"

namespace tessel {

namespace {

QZStoredRecordCopy copyOf(NSManagedObject& object)
{
    QZStoredRecordCopy copy{object.entity()->name(), {}};
    for (const auto& [name, attribute] : object.entity()->attributesByName()) {
        Value value = object.valueForKey(name);
        if (!value.isNil()) copy.attributes[name] = value;
    }
    return copy;
}

std::shared_ptr<NSManagedObject> insert(NSManagedObjectContext& context, const QZStoredRecordCopy& record)
{
    auto object = context.insertNewObjectForEntityForName(record.entityName);
    if (object)
        for (const auto& [name, value] : record.attributes) object->setValueForKey(value, name);
    return object;
}

}  // namespace

Value QZStoredRecordCopy::value(const std::string& name) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? Value() : found->second;
}

NSManagedObjectContext::Objects QZFetchStoredPacks(NSManagedObjectContext& context)
{
    auto request = NSFetchRequest::fetchRequestWithEntityName("Pack");
    std::shared_ptr<NSError> error;
    return context.executeFetchRequest(*request, &error).value_or(NSManagedObjectContext::Objects());
}

NSManagedObjectContext::Objects QZFetchStoredPacksNamed(NSManagedObjectContext& context, const std::string& identifier)
{
    auto request = NSFetchRequest::fetchRequestWithEntityName("Pack");
    request->setPredicate(NSPredicate::equal("identifier", Value(identifier)));
    std::shared_ptr<NSError> error;
    return context.executeFetchRequest(*request, &error).value_or(NSManagedObjectContext::Objects());
}

std::optional<std::vector<QZStoredPackCopy>> QZReadStoredPacks(const std::string& path, const Value& options,
                                                               const char* method, const char* what)
{
    std::optional<std::vector<QZStoredPackCopy>> packs;
    auto coordinator = NSPersistentStoreCoordinator::coordinator(QZContentPacksDataModel());
    std::shared_ptr<NSError> error;
    if (!coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, options, &error)) {
        NSLog("%s %@", method,
              NSStringWithFormat("%s: %@", what, error ? error->localizedDescription() : std::string()));
        return packs;
    }
    auto context = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    context->performBlockAndWait([&] {
        packs.emplace();
        for (const auto& pack : QZFetchStoredPacks(*context)) {
            QZStoredPackCopy stored{copyOf(*pack), {}};
            for (const auto& item : pack->mutableSetValueForKey("items").allObjects())
                stored.items.push_back(copyOf(*item));
            packs->push_back(std::move(stored));
        }
    });
    return packs;
}

std::shared_ptr<NSManagedObject> QZInsertStoredPack(NSManagedObjectContext& context, const QZStoredPackCopy& copy)
{
    auto pack = insert(context, copy.pack);
    if (!pack) return nullptr;
    for (const QZStoredRecordCopy& item : copy.items)
        if (auto made = insert(context, item)) pack->mutableSetValueForKey("items").addObject(made);
    return pack;
}

}  // namespace tessel

/*
 * Implements the class-side operations of a record class. It resolves class objects from the class
 * registry, finds a class's entity in a context's model, and builds fetch requests for all
 * records, a predicate, or a single attribute value. It also inserts new records and combines
 * find-by-unique-key with create into update-or-create. Fetches that fail, or that yield objects
 * that aren't records, are logged or filtered, never thrown.
 */
#include "TesselSDK/remote/store/QZManagedObjectClass.h"

#include "CoreData/NSFetchRequest.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "TesselSDK/remote/store/QZManagedObject.h"

namespace tessel {

namespace {

// Objects that aren't QZManagedObject records are dropped silently, so the result can be shorter
// than the fetch.
QZManagedObjectClass::Records recordsOf(const NSManagedObjectContext::Objects& objects)
{
    QZManagedObjectClass::Records records;
    records.reserve(objects.size());
    for (const auto& object : objects)
        if (auto record = std::dynamic_pointer_cast<QZManagedObject>(object)) records.push_back(std::move(record));
    return records;
}

}  // namespace

std::shared_ptr<const QZManagedObjectClass> QZManagedObjectClass::classObjectOf(const NSClass& recordClass)
{
    // Checking the subclass first means a class that isn't a record class is never sent the
    // selector.
    if (!recordClass.isSubclassOfClass<QZManagedObject>()) return nullptr;
    // The selector returns the class object that registerRecordClass captured.
    return recordClass.performSelector(kQZRecordClassSelector).object<QZManagedObjectClass>();
}

std::shared_ptr<const QZManagedObjectClass> QZManagedObjectClass::classNamed(std::string_view name)
{
    std::shared_ptr<const NSClass> recordClass = NSClassFromString(name);
    return recordClass ? classObjectOf(*recordClass) : nullptr;
}

std::shared_ptr<const NSClass>
QZManagedObjectClass::targetClassForRelationship(const NSRelationshipDescription& relationship) const
{
    std::shared_ptr<NSEntityDescription> destination = relationship.destinationEntity();
    // An entity without a class name gives null, which updateRelationship logs as a nil target
    // class.
    if (!destination || destination->managedObjectClassName().empty()) return nullptr;
    return NSClassFromString(destination->managedObjectClassName());
}

std::shared_ptr<NSEntityDescription>
QZManagedObjectClass::entityInManagedObjectContext(NSManagedObjectContext& context) const
{
    const std::string name = entityName();
    const auto& coordinator = context.persistentStoreCoordinator();
    // The entity is looked up by name in the coordinator's model, so a context with no coordinator
    // always yields null and gets logged.
    std::shared_ptr<NSEntityDescription> entity =
        coordinator ? coordinator->managedObjectModel()->entityNamed(name) : nullptr;
    if (!entity)
        NSLog("%s %@", "+[QZManagedObject entityInManagedObjectContext:]",
              NSStringWithFormat("Expected non-nil entity (entity name: %@)", name));
    return entity;
}

std::optional<QZManagedObjectClass::Records>
QZManagedObjectClass::fetchAllMatching(const std::shared_ptr<NSPredicate>& predicate,
                                       NSManagedObjectContext& context) const
{
    const char* method = "+[QZManagedObject fetchAllMatching:inManagedObjectContext:]";
    std::shared_ptr<NSEntityDescription> entity = entityInManagedObjectContext(context);
    // The request is still built when the entity is missing, but it is never executed; the log
    // then reads "no entity" because error stays null.
    auto request = NSFetchRequest::fetchRequestWithEntityName(entity ? entity->name() : entityName());
    // A null predicate, as fetchAllInManagedObjectContext passes, fetches every record of the
    // entity.
    request->setPredicate(predicate);
    std::shared_ptr<NSError> error;
    std::optional<NSManagedObjectContext::Objects> objects =
        entity ? context.executeFetchRequest(*request, &error) : std::nullopt;
    if (!objects) {
        NSLog("%s %@", method,
              NSStringWithFormat("Error fetching objects: %@", error ? error->description() : "no entity"));
        return std::nullopt;
    }
    // An empty fetch gives an empty vector, not nullopt; nullopt means the fetch itself failed.
    return recordsOf(*objects);
}

std::optional<QZManagedObjectClass::Records>
QZManagedObjectClass::fetchAllInManagedObjectContext(NSManagedObjectContext& context) const
{
    return fetchAllMatching(nullptr, context);
}

std::shared_ptr<QZManagedObject> QZManagedObjectClass::findObjectWithValue(const Value& value,
                                                                           const std::string& attributeName,
                                                                           NSManagedObjectContext& context) const
{
    const char* method = "+[QZManagedObject findObjectWithValue:forAttributeNamed:inManagedObjectContext:]";
    std::shared_ptr<NSEntityDescription> entity = entityInManagedObjectContext(context);
    if (!entity) {
        NSLog("%s %@", method, "Expected non-nil entity description.");
        return nullptr;
    }
    auto request = NSFetchRequest::fetchRequestWithEntityName(entity->name());
    // A nil value matches a record whose attribute is empty.
    request->setPredicate(NSPredicate::equal(attributeName, value));
    // Only the first matching row is read, and which one comes first when several match is not
    // fixed by this request.
    request->setFetchLimit(1);
    std::shared_ptr<NSError> error;
    std::optional<NSManagedObjectContext::Objects> objects = context.executeFetchRequest(*request, &error);
    if (!objects) {
        NSLog("%s %@", method, NSStringWithFormat("Error fetching objects: %@", error ? error->description() : ""));
        return nullptr;
    }
    Records records = recordsOf(*objects);
    // A match whose object isn't a record is filtered out and reported as not found.
    return records.empty() ? nullptr : records.front();
}

std::shared_ptr<QZManagedObject> QZManagedObjectClass::findObjectWithIdentifier(const Value& value,
                                                                                NSManagedObjectContext& context) const
{
    std::optional<std::string> key = uniqueKeyAttribute();
    // With no unique key, nothing is ever found, so findOrCreateWithDictionary always creates.
    return key ? findObjectWithValue(value, *key, context) : nullptr;
}

std::shared_ptr<QZManagedObject>
QZManagedObjectClass::createInManagedObjectContext(NSManagedObjectContext& context) const
{
    std::shared_ptr<NSEntityDescription> entity = entityInManagedObjectContext(context);
    // The entity lookup already logged the failure.
    if (!entity) return nullptr;
    std::shared_ptr<NSManagedObject> object = context.insertNewObjectForEntityForName(entity->name());
    auto record = std::dynamic_pointer_cast<QZManagedObject>(object);
    // A null insert returns null without logging; only an object of the wrong class is logged and
    // deleted.
    if (object && !record) {
        // The model names a class that is no record class: nothing half-made stays behind.
        NSLog("%s %@", "+[QZManagedObject createInManagedObjectContext:]", "Expected subclass of QZManagedObject");
        context.deleteObject(object);
    }
    return record;
}

std::shared_ptr<QZManagedObject>
QZManagedObjectClass::updateOrCreateWithDictionary(const Value& dictionary, NSManagedObjectContext& context) const
{
    // The virtual entry point that subclasses override; findOrCreateWithDictionary stays reachable
    // for their fallback.
    return findOrCreateWithDictionary(dictionary, context);
}

std::shared_ptr<QZManagedObject> QZManagedObjectClass::findOrCreateWithDictionary(const Value& dictionary,
                                                                                  NSManagedObjectContext& context) const
{
    std::shared_ptr<QZManagedObject> record;
    if (std::optional<std::string> key = uniqueKeyAttribute()) {
        Value keyValue = dictionary[*key];
        if (keyValue.isNull()) keyValue = Value();  // a JSON null reads as a missing key
        record = findObjectWithIdentifier(keyValue, context);
    }
    // An unmatched or absent key falls through to creating a new record.
    if (!record) record = createInManagedObjectContext(context);
    // A found or newly created record is updated from the whole dictionary, its relationships
    // included.
    if (record) record->updateWithDictionary(dictionary);
    return record;
}

}  // namespace tessel

/*
 * Fills a record from a JSON dictionary by matching each key against the entity's property names.
 * Attributes are stored as they come. A relationship value first has its target's class object
 * resolved through the class registry, then goes through the target's update-or-create for a
 * to-one, or is merged by unique key for a to-many. Every mismatch goes through logMapping and
 * leaves the relationship untouched.
 */
#include "TesselSDK/remote/store/QZManagedObject.h"

#include <unordered_map>
#include <vector>

#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"

namespace tessel {

namespace {

// Every mapping message carries this same method tag, including the ones logged from mergeToMany.
constexpr const char* kUpdateRelationship = "-[QZManagedObject updateRelationship:withValue:]";

void logMapping(const std::string& message)
{
    NSLog("%s %@", kUpdateRelationship, message);
}

}  // namespace

std::shared_ptr<const QZManagedObjectClass> QZManagedObject::classObject() const
{
    // If the record's own class isn't registered, the base class object is used, which still
    // supplies the default hooks.
    if (auto own = QZManagedObjectClass::classNamed(className())) return own;
    return QZManagedObjectClass::classNamed("QZManagedObject");
}

void QZManagedObject::updateWithDictionary(const Value& dictionary)
{
    // A non-dictionary value, or a record with no entity, makes the whole update a no-op.
    const Value::Dictionary* entries = dictionary.asDictionary();
    if (!entries || !entity()) return;
    for (const auto& [key, value] : *entries) {
        // Attributes are tried first, so a name that matched both would be applied as an
        // attribute.
        if (auto attribute = entity()->attributeNamed(key))
            updateAttribute(*attribute, value);
        else if (auto relationship = entity()->relationshipNamed(key))
            updateRelationship(*relationship, value);
    }
}

void QZManagedObject::updateAttribute(const NSAttributeDescription& attribute, const Value& value)
{
    setValueForKey(value, attribute.name());
}

void QZManagedObject::updateRelationship(const NSRelationshipDescription& relationship, const Value& value)
{
    std::shared_ptr<const QZManagedObjectClass> own = classObject();
    // An unregistered class object leaves targetClass null, so this takes the logged early return
    // below.
    std::shared_ptr<const NSClass> targetClass = own ? own->targetClassForRelationship(relationship) : nullptr;
    if (!targetClass) {
        logMapping(NSStringWithFormat("Nil target class for relationship: %@", relationship.name()));
        return;
    }
    std::shared_ptr<const QZManagedObjectClass> target = QZManagedObjectClass::classObjectOf(*targetClass);
    if (!target) {
        // A class with no record operations: sending it any would fail, so nothing changes.
        logMapping("Expected subclass of QZManagedObject");
        return;
    }
    // Both mergeToMany and the to-one path need a context to find or create records, so without
    // one nothing happens and nothing is logged.
    std::shared_ptr<NSManagedObjectContext> context = managedObjectContext();
    if (!context) return;

    // The value's shape picks the path: an array must meet a to-many relationship, and anything
    // else must be a dictionary meeting a to-one.
    if (const Value::Array* elements = value.asArray()) {
        if (!relationship.isToMany()) {
            logMapping("Expected to-many relationship.");
            return;
        }
        mergeToMany(relationship, *target, *elements);
        return;
    }
    if (relationship.isToMany()) {
        logMapping("Expected to-one relationship.");
        return;
    }
    if (!value.isDictionary()) {
        logMapping("Expected dictionary.");
        return;
    }
    std::shared_ptr<QZManagedObject> related = target->updateOrCreateWithDictionary(value, *context);
    // A failed create leaves the existing to-one value as it was.
    if (related) setValueForKey(Value(related), relationship.name());
}

void QZManagedObject::mergeToMany(const NSRelationshipDescription& relationship, const QZManagedObjectClass& target,
                                  const Value::Array& elements)
{
    // Non-null here, because updateRelationship already returned when the context was missing.
    std::shared_ptr<NSManagedObjectContext> context = managedObjectContext();
    // Without a unique key, no existing member is ever matched: every element becomes a new record
    // and the old members leave the relationship.
    const std::optional<std::string> key = target.uniqueKeyAttribute();

    // The elements by key, a later one replacing an earlier; keys in the order first met.
    std::unordered_map<Value, Value> byKey;
    std::vector<Value> keyOrder;
    std::vector<Value> unkeyed;
    for (const Value& element : elements) {
        if (!element.isDictionary()) {
            logMapping("Expected dictionary.");
            continue;
        }
        if (!key) {
            unkeyed.push_back(element);
            continue;
        }
        Value keyValue = element[*key];
        // Elements missing the key, or holding JSON null for it, are logged and skipped rather
        // than created.
        if (keyValue.isNil() || keyValue.isNull()) {
            logMapping(NSStringWithFormat("Expected a value for the unique key %@.", *key));
            continue;
        }
        // Example: ids 1, 2, 1 give keyOrder [1, 2], and the second element with id 1 replaces the
        // first in byKey.
        if (byKey.find(keyValue) == byKey.end()) keyOrder.push_back(keyValue);
        byKey[keyValue] = element;
    }

    Value::Array kept;
    if (key) {
        // Existing members keep their current order. With current members {1, 3} and incoming keys
        // {1, 2}, record 1 is updated and kept, record 3 is dropped, and 2 is created after it.
        Value current = valueForKey(relationship.name());
        if (const Value::Array* members = current.asArray())
            for (const Value& member : *members) {
                auto record = member.object<QZManagedObject>();
                if (!record) continue;
                auto match = byKey.find(record->valueForKey(*key));
                if (match == byKey.end()) continue;  // leaves the relationship; the row stays
                record->updateWithDictionary(match->second);
                kept.emplace_back(record);
                // Erasing the entry means it isn't created again below, and a second current
                // member with the same key is dropped.
                byKey.erase(match);
            }
        // Keyed elements that matched no member are created in the order their keys were first
        // seen.
        for (const Value& keyValue : keyOrder)
            if (auto remaining = byKey.find(keyValue); remaining != byKey.end()) unkeyed.push_back(remaining->second);
    }
    for (const Value& element : unkeyed)
        if (std::shared_ptr<QZManagedObject> created = target.createInManagedObjectContext(*context)) {
            created->updateWithDictionary(element);
            kept.emplace_back(created);
        }
    // The relationship is replaced wholesale, so the result holds only the members kept above plus
    // the newly created ones.
    setValueForKey(Value(std::move(kept)), relationship.name());
}

void QZManagedObjectRegisterClass()
{
    QZManagedObjectClass::registerRecordClass<QZManagedObject>("QZManagedObject");
}

}  // namespace tessel

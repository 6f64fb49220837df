/*
 * Reads and writes an object's properties by key and keeps both sides of a relationship
 * consistent. Attributes and to-one links live in values_, the links as object IDs, so reading a
 * to-one resolves the ID through the context. A to-many relationship is not stored on its own
 * side: the context finds the objects whose inverse to-one names this one. Every write goes
 * through markChanged, which records the key and enrols the object in its context's changed set.
 * NSRelationshipMutableSet edits a to-many relationship by setting or clearing the inverse on each
 * member.
 */
#include "CoreData/NSManagedObject.h"

#include "CoreData/NSManagedObjectContext.h"
#include "Foundation/NSLog.h"

#include <algorithm>

namespace tessel {

void NSManagedObject::requireContextQueue(const char* what) const
{
    // An object with no live context is not checked at all.
    if (auto context = context_.lock()) context->assertOnQueue(what);
}

std::shared_ptr<NSManagedObjectID> NSManagedObject::referencedID(const Value& value)
{
    // A to-one value holds an ID after insertion or reading, but accepts an object too.
    if (auto object = value.object<NSManagedObject>()) return object->objectID();
    return value.object<NSManagedObjectID>();
}

bool NSManagedObject::refersTo(const std::string& key, const NSManagedObject& other) const
{
    auto it = values_.find(key);
    auto id = it == values_.end() ? nullptr : referencedID(it->second);
    // Equal IDs, not the same instance, count as a match, so a temporary ID never matches the
    // permanent ID given to the same object later.
    return id && other.objectID_ && id->isEqual(*other.objectID_);
}

Value NSManagedObject::valueForKey(const std::string& key)
{
    requireContextQueue("valueForKey");
    // An object without an entity answers nil for every key.
    if (!entity_) return {};
    if (entity_->attributeNamed(key)) {
        auto it = values_.find(key);
        // An attribute answers exactly what was set, with no conversion. A Double attribute set to
        // the string "x" reads back "x" until a save rejects it.
        return it == values_.end() ? Value() : it->second;
    }
    auto relationship = entity_->relationshipNamed(key);
    auto context = context_.lock();
    if (!relationship) {
        NSLog("%s %@", "-[NSManagedObject valueForKey:]",
              NSStringWithFormat("the entity %@ has no property %@", entity_->name(), key));
        return {};
    }
    // A relationship cannot be resolved once the object has left its context, for example after
    // forget.
    if (!context) return {};
    if (relationship->isToMany()) {
        Value::Array objects;
        // Asks the context every time, so the result reflects unsaved changes on the other side.
        for (const auto& o : context->relatedObjects(*this, *relationship)) objects.emplace_back(o);
        return Value(std::move(objects));
    }
    auto it = values_.find(key);
    auto id = it == values_.end() ? nullptr : referencedID(it->second);
    // objectWithID may read the store, so following a link can materialise an object.
    return id ? Value(context->objectWithID(id)) : Value();
}

Value NSManagedObject::valueForKeyPath(const std::string& keyPath)
{
    auto dot = keyPath.find('.');
    if (dot == std::string::npos) return valueForKey(keyPath);
    auto next = valueForKey(keyPath.substr(0, dot)).object<NSManagedObject>();
    // For "department.name", "department" is read as an object, and "name" is read on it. Nil or a
    // non-object midway yields nil.
    return next ? next->valueForKeyPath(keyPath.substr(dot + 1)) : Value();
}

void NSManagedObject::setValueForKey(Value value, const std::string& key)
{
    requireContextQueue("setValueForKey");
    if (!entity_) return;
    if (entity_->attributeNamed(key)) {
        // Stored as given; type checks happen only at save.
        values_[key] = std::move(value);
        markChanged(key);
        return;
    }
    auto relationship = entity_->relationshipNamed(key);
    if (!relationship) {
        NSLog("%s %@", "-[NSManagedObject setValue:forKey:]",
              NSStringWithFormat("the entity %@ has no property %@", entity_->name(), key));
        return;
    }
    if (relationship->isToMany()) {
        std::vector<std::shared_ptr<NSManagedObject>> targets;
        // Non-object array entries are skipped silently. Nil becomes an empty array, which unlinks
        // every current member.
        if (const auto* array = value.asArray())
            for (const auto& v : *array)
                if (auto o = v.object<NSManagedObject>()) targets.push_back(o);
        // A non-array value is logged but still applied, as an empty set of targets.
        if (!value.isNil() && !value.isArray())
            NSLog("%s %@", "-[NSManagedObject setValue:forKey:]",
                  NSStringWithFormat("%@ takes an array of objects", key));
        setToMany(*relationship, targets);
        return;
    }
    auto target = value.object<NSManagedObject>();
    // A non-nil value that is not an object is rejected before anything changes.
    if (!value.isNil() && !target) {
        NSLog("%s %@", "-[NSManagedObject setValue:forKey:]", NSStringWithFormat("%@ takes an object or nil", key));
        return;
    }
    setToOne(*relationship, target);
}

void NSManagedObject::setToOne(const NSRelationshipDescription& relationship,
                               const std::shared_ptr<NSManagedObject>& target)
{
    auto context = context_.lock();
    const std::string& key = relationship.name();
    auto it = values_.find(key);
    auto oldID = it == values_.end() ? nullptr : referencedID(it->second);
    // Setting the same target again, or nil over nil, changes nothing and marks nothing.
    if (target ? (oldID && target->objectID_->isEqual(*oldID)) : !oldID) return;
    // The target's ID is kept, not the object, so a save can turn a temporary ID into a row
    // number.
    values_[key] = target ? Value(target->objectID_) : Value();
    markChanged(key);

    auto inverse = relationship.inverseRelationship();
    // With a to-many inverse there is nothing to write on the target: the context finds this
    // object through the to-one value just stored.
    if (!inverse || inverse->isToMany() || !context) return;  // a to-many inverse is read from this side
    const std::string& inverseKey = inverse->name();
    // One-to-one case: if this object pointed at Y, and Y still pointed back, Y's back link is
    // cleared.
    if (oldID) {
        auto old = context->objectWithID(oldID);
        if (old && old->refersTo(inverseKey, *this)) {
            old->values_[inverseKey] = Value();
            old->markChanged(inverseKey);
        }
    }
    if (target) {
        // If the target X was paired with another object Q, and Q still points at X, Q's link is
        // cleared before X points back at this object.
        auto previous = target->values_.count(inverseKey) ? referencedID(target->values_[inverseKey]) : nullptr;
        if (previous && !previous->isEqual(*objectID_)) {
            auto other = context->objectWithID(previous);
            if (other && other->refersTo(key, *target)) {
                other->values_[key] = Value();
                other->markChanged(key);
            }
        }
        target->values_[inverseKey] = Value(objectID_);
        target->markChanged(inverseKey);
    }
}

void NSManagedObject::setToMany(const NSRelationshipDescription& relationship,
                                const std::vector<std::shared_ptr<NSManagedObject>>& targets)
{
    auto context = context_.lock();
    auto inverse = relationship.inverseRelationship();
    // Without an inverse a to-many relationship cannot be expressed, so the call does nothing.
    if (!context || !inverse) return;
    auto self = this->self<NSManagedObject>();
    for (const auto& current : context->relatedObjects(*this, relationship))
        if (std::find(targets.begin(), targets.end(), current) == targets.end()) current->setToOne(*inverse, nullptr);
    // Each target gets its inverse set to this object. setToOne skips the ones already linked.
    for (const auto& target : targets) target->setToOne(*inverse, self);
}

NSRelationshipMutableSet NSManagedObject::mutableSetValueForKey(const std::string& key)
{
    // The set holds the owner strongly and reads or changes it on every call, with no copy.
    return NSRelationshipMutableSet(self<NSManagedObject>(), key);
}

void NSManagedObject::markChanged(const std::string& key)
{
    changedKeys_.insert(key);
    // The context ignores an object it has not registered.
    if (auto context = context_.lock()) context->noteChanged(*this);
}

Value NSManagedObject::changedValues()
{
    Value changed = Value::dictionary();
    for (const auto& key : changedKeys_) {
        Value value = valueForKey(key);
        // A nil value is written as null so the key is still present in the dictionary.
        changed.setObject(value.isNil() ? Value::null() : value, key);
    }
    return changed;
}

std::vector<std::shared_ptr<NSManagedObject>> NSRelationshipMutableSet::allObjects() const
{
    std::vector<std::shared_ptr<NSManagedObject>> objects;
    Value value = owner_->valueForKey(key_);
    if (const auto* array = value.asArray())
        for (const auto& v : *array) objects.push_back(v.object<NSManagedObject>());
    return objects;
}

std::size_t NSRelationshipMutableSet::count() const
{
    owner_->requireContextQueue("count");
    auto relationship = owner_->entity() ? owner_->entity()->relationshipNamed(key_) : nullptr;
    auto context = owner_->context_.lock();
    // Without a usable to-many relationship and context, it counts whatever valueForKey answers.
    if (!relationship || !relationship->isToMany() || !context) return allObjects().size();
    return context->countOfRelatedObjects(*owner_, *relationship);
}

bool NSRelationshipMutableSet::containsObject(const std::shared_ptr<NSManagedObject>& object) const
{
    auto all = allObjects();
    return std::find(all.begin(), all.end(), object) != all.end();
}

void NSRelationshipMutableSet::addObject(const std::shared_ptr<NSManagedObject>& object)
{
    auto relationship = owner_->entity()->relationshipNamed(key_);
    auto inverse = relationship ? relationship->inverseRelationship() : nullptr;
    // Adding works by pointing the object's inverse at the owner. Without an inverse, or when the
    // key is to-one, nothing happens.
    if (object && inverse && relationship->isToMany()) object->setToOne(*inverse, owner_);
}

void NSRelationshipMutableSet::removeObject(const std::shared_ptr<NSManagedObject>& object)
{
    auto relationship = owner_->entity()->relationshipNamed(key_);
    auto inverse = relationship ? relationship->inverseRelationship() : nullptr;
    // Only an object that currently points at the owner is unlinked, so removing a non-member
    // leaves it alone.
    if (object && inverse && relationship->isToMany() && object->refersTo(inverse->name(), *owner_))
        object->setToOne(*inverse, nullptr);
}

}  // namespace tessel

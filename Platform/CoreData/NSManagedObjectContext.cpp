/*
 * Tracks the objects of one context and turns their changes into store writes. Objects enter
 * registered_ by ID key, either inserted with a temporary ID or materialised from a stored row,
 * and any change puts them in changed_, which possiblyChanged reads in a stable order. save
 * applies delete rules, checks every value, writes inserts, links, updates and deletes in one
 * store transaction, then gives objects permanent IDs and fresh snapshots and posts the did-save
 * notification. Another context merges that notification by rereading the rows.
 */
#include "CoreData/NSManagedObjectContext.h"

#include "CoreData/CoreDataErrors.h"
#include "CoreData/SQLiteStore.h"
#include "CoreData/ValueComparison.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace tessel {

namespace {

// Missing is kept apart from WrongType because each maps to a different error code.
enum class Check { Ok, WrongType, Missing };

// What a save writes for an attribute's value: `memory` is what the object keeps afterwards,
// `column` what the store gets (they differ only for transformables).
Check storedForm(const NSAttributeDescription& attribute, const Value& value, Value& memory, Value& column)
{
    // Nil fails only a non-optional attribute. Both outputs are cleared either way.
    if (value.isNil()) {
        memory = column = Value();
        return attribute.isOptional() ? Check::Ok : Check::Missing;
    }
    switch (attribute.attributeType()) {
    case NSAttributeType::String:
        if (!value.isString()) return Check::WrongType;
        memory = value;
        break;
    case NSAttributeType::Integer64: {
        if (!value.isNumber()) return Check::WrongType;
        // A real is truncated toward zero: 3.9 becomes 3, and -2.5 becomes -2. 1e19 and NaN are
        // rejected.
        if (value.isReal()) {
            double d = std::trunc(value.doubleValue());
            // Outside the 64-bit range (or NaN) no integer is right.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return Check::WrongType;
            memory = static_cast<std::int64_t>(d);
        } else {
            memory = value.longLongValue();
        }
        break;
    }
    case NSAttributeType::Double:
        if (!value.isNumber()) return Check::WrongType;
        memory = value.doubleValue();
        break;
    case NSAttributeType::Boolean:
        if (!value.isNumber()) return Check::WrongType;
        // Any non-zero number is true: 2 and 0.5 become true, 0 and 0.0 false.
        memory = value.isReal() ? value.doubleValue() != 0 : value.longLongValue() != 0;
        break;
    case NSAttributeType::Date:
        if (!value.isDate()) return Check::WrongType;
        memory = value;
        break;
    case NSAttributeType::BinaryData:
        if (!value.isData()) return Check::WrongType;
        memory = value;
        break;
    case NSAttributeType::Transformable: {
        // The value must be an object of the declared class, and the transformer must turn it into
        // data. The object stays in memory while the data goes to the column.
        if (!value.isObject() || !attribute.valueTransformer()) return Check::WrongType;
        if (!attribute.attributeValueClassName().empty() &&
            value.object()->className() != attribute.attributeValueClassName())
            return Check::WrongType;
        Value data = attribute.valueTransformer()->transformedValue(value);
        if (!data.isData()) return Check::WrongType;
        memory = value;
        column = data;
        return Check::Ok;
    }
    }
    // For every type but transformable, the column gets the same value the object keeps.
    column = memory;
    return Check::Ok;
}

std::shared_ptr<NSError> validationError(Check check, const NSManagedObject& object, const std::string& key,
                                         const Value& value)
{
    std::string entity = object.entity()->name();
    if (check == Check::Missing)
        return NSCoreDataError(NSValidationMissingMandatoryPropertyError,
                               NSStringWithFormat("%@.%@ is required and is nil", entity, key));
    // A null value is spelt out because its description may not say so.
    return NSCoreDataError(NSManagedObjectValidationError,
                           NSStringWithFormat("%@.%@ cannot hold the value %@", entity, key,
                                              value.isNull() ? std::string("<null>") : value.description()));
}

bool isToOne(const NSEntityDescription& entity, const std::string& key)
{
    auto relationship = entity.relationshipNamed(key);
    // To-one relationships are the only relationships with a column on this side.
    return relationship && !relationship->isToMany();
}

}  // namespace

std::shared_ptr<NSManagedObjectContext> NSManagedObjectContext::context(NSManagedObjectContextConcurrencyType type)
{
    return NSObject::create<NSManagedObjectContext>(&NSManagedObjectContext::initWithConcurrencyType, type);
}

bool NSManagedObjectContext::initWithConcurrencyType(NSManagedObjectContextConcurrencyType type)
{
    type_ = type;
    // A main-queue context runs on the main queue; any other type gets its own serial queue.
    queue_ = type == NSMainQueueConcurrencyType
                 ? dispatch_get_main_queue()
                 : dispatch_queue_create("NSManagedObjectContext", DISPATCH_QUEUE_SERIAL);
    return true;
}

void NSManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator)
{
    coordinator_ = std::move(coordinator);
}

bool NSManagedObjectContext::isOnQueue() const
{
    // On the main queue the check is by thread, since that queue is driven by the main thread.
    return type_ == NSMainQueueConcurrencyType ? DispatchMainQueue::isMainThread() : queue_->isCurrent();
}

void NSManagedObjectContext::assertOnQueue(const char* what) const
{
#ifndef NDEBUG
    // Debug builds abort on use off the queue; release builds do not check.
    if (!isOnQueue()) {
        std::fprintf(stderr, "%s: the managed object context %s is used off its queue\n", what,
                     (name_.empty() ? description() : name_).c_str());
        std::abort();
    }
#else
    (void)what;
#endif
}

void NSManagedObjectContext::performBlock(std::function<void()> block)
{
    // The block captures the context strongly, so the context lives until the block has run.
    dispatch_async(queue_, [self = self<NSManagedObjectContext>(), block = std::move(block)] { block(); });
}

void NSManagedObjectContext::performBlockAndWait(const std::function<void()>& block)
{
    // Running inline when already on the queue avoids a synchronous dispatch onto the queue that
    // is running, which would deadlock a serial queue.
    if (isOnQueue())
        block();
    else
        queue_->sync(block);
}

std::string NSManagedObjectContext::storeIdentifier() const
{
    // Empty when there is no store. objectWithID and fetches compare IDs against this value.
    auto store = coordinator_ ? coordinator_->persistentStore() : nullptr;
    return store ? store->identifier() : std::string();
}

std::shared_ptr<NSManagedObject> NSManagedObjectContext::makeObject(const std::shared_ptr<NSEntityDescription>& entity)
{
    std::shared_ptr<NSManagedObject> object;
    if (!entity->managedObjectClassName().empty()) {
        // A class name that is unknown, or whose class is not a managed object, falls back to
        // plain NSManagedObject.
        if (auto cls = NSClassFromString(entity->managedObjectClassName())) {
            object = std::dynamic_pointer_cast<NSManagedObject>(cls->make());
            if (!object)
                NSLog("%s %@", "-[NSManagedObjectContext insertNewObjectForEntityForName:]",
                      NSStringWithFormat("%@ is no managed-object class", entity->managedObjectClassName()));
        }
    }
    if (!object) object = NSObject::create<NSManagedObject>();
    // The object holds its context weakly, so registration does not form a cycle.
    object->context_ = weakSelf<NSManagedObjectContext>();
    object->entity_ = entity;
    return object;
}

std::shared_ptr<NSManagedObject> NSManagedObjectContext::insertNewObjectForEntityForName(const std::string& entityName)
{
    assertOnQueue("insertNewObjectForEntityForName");
    auto entity = coordinator_ ? coordinator_->managedObjectModel()->entityNamed(entityName) : nullptr;
    if (!entity) {
        NSLog("%s %@", "-[NSManagedObjectContext insertNewObjectForEntityForName:]",
              NSStringWithFormat("no entity named %@", entityName));
        return nullptr;
    }
    auto object = makeObject(entity);
    // The ID stays temporary until a save gives the object a row.
    object->objectID_ = NSManagedObjectID::temporary(entity);
    for (const auto& [name, attribute] : entity->attributesByName())
        if (!attribute->defaultValue().isNil()) object->values_[name] = attribute->defaultValue();
    object->inserted_ = true;
    registered_[object->objectID_->key()] = object;
    insertedOrder_.push_back(object);
    changed_[object.get()] = object;
    // Called last, so the hook sees a registered object, and any value it sets enters changes.
    object->awakeFromInsert();
    return object;
}

void NSManagedObjectContext::deleteObject(const std::shared_ptr<NSManagedObject>& object)
{
    assertOnQueue("deleteObject");
    // Objects of other contexts are ignored. A deleted object stays registered and is removed from
    // the store only at save.
    if (!object || object->context_.lock().get() != this) return;
    object->deleted_ = true;
    noteChanged(*object);
}

void NSManagedObjectContext::noteChanged(NSManagedObject& object)
{
    if (changed_.count(&object)) return;
    auto it = object.objectID_ ? registered_.find(object.objectID_->key()) : registered_.end();
    // Only the instance registered under its ID is tracked; a stray copy with the same ID is not.
    if (it != registered_.end() && it->second.get() == &object) changed_[&object] = it->second;
}

NSManagedObjectContext::Objects NSManagedObjectContext::possiblyChanged() const
{
    std::vector<std::pair<std::string, std::shared_ptr<NSManagedObject>>> keyed;
    keyed.reserve(changed_.size());
    for (const auto& [raw, o] : changed_) keyed.emplace_back(o->objectID_->key(), o);
    // changed_ is keyed by address, so sorting by ID key gives an order that does not depend on
    // memory layout.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Objects objects;
    objects.reserve(keyed.size());
    for (auto& [key, o] : keyed) objects.push_back(std::move(o));
    return objects;
}

bool NSManagedObjectContext::hasChanges() const
{
    assertOnQueue("hasChanges");
    return std::any_of(changed_.begin(), changed_.end(), [](const auto& entry) { return entry.second->hasChanges(); });
}

NSManagedObjectContext::Objects NSManagedObjectContext::insertedObjects() const
{
    Objects result;
    for (const auto& o : insertedOrder_)
        if (!o->deleted_) result.push_back(o);
    return result;
}

NSManagedObjectContext::Objects NSManagedObjectContext::updatedObjects() const
{
    Objects result;
    for (const auto& [key, o] : registered_)
        if (o->isUpdated()) result.push_back(o);
    return result;
}

NSManagedObjectContext::Objects NSManagedObjectContext::deletedObjects() const
{
    Objects result;
    for (const auto& [key, o] : registered_)
        if (o->deleted_ && !o->inserted_) result.push_back(o);
    return result;
}

NSManagedObjectContext::Objects NSManagedObjectContext::registeredObjects() const
{
    Objects result;
    for (const auto& [key, o] : registered_) result.push_back(o);
    return result;
}

std::map<std::string, Value> NSManagedObjectContext::valuesOfRow(const StoredRow& row) const
{
    std::map<std::string, Value> values;
    std::string store = storeIdentifier();
    for (const auto& [key, value] : row.values) {
        auto relationship = row.entity->relationshipNamed(key);
        // A row stores links as row numbers. Value 7 under "department" becomes the permanent ID
        // of the destination's row 7 in this store.
        if (relationship && value.isInteger())
            values[key] =
                Value(NSManagedObjectID::permanent(relationship->destinationEntity(), store, value.longLongValue()));
        else
            values[key] = value;
    }
    return values;
}

std::shared_ptr<NSManagedObject> NSManagedObjectContext::materialise(const StoredRow& row)
{
    auto id = NSManagedObjectID::permanent(row.entity, storeIdentifier(), row.row);
    auto it = registered_.find(id->key());
    // An object already registered wins and its memory is not overwritten. Rereading is left to
    // refreshObject and the merge.
    if (it != registered_.end()) return it->second;
    auto object = makeObject(row.entity);
    object->objectID_ = id;
    object->values_ = valuesOfRow(row);
    // The snapshot is what a later save compares with the store to find changes made by others.
    object->snapshot_ = object->values_;
    registered_[id->key()] = object;
    return object;
}

std::shared_ptr<NSManagedObject>
NSManagedObjectContext::objectWithID(const std::shared_ptr<NSManagedObjectID>& objectID)
{
    assertOnQueue("objectWithID");
    if (!objectID) return nullptr;
    auto it = registered_.find(objectID->key());
    if (it != registered_.end()) return it->second;
    // Temporary IDs, IDs from another store and IDs without an entity cannot name a row here.
    if (objectID->isTemporaryID() || objectID->storeIdentifier() != storeIdentifier() || !objectID->entity())
        return nullptr;
    std::optional<StoredRow> row;
    coordinator_->withStore([&](SQLiteStore& store) { row = store.row(*objectID->entity(), objectID->row()); });
    return row ? materialise(*row) : nullptr;
}

std::shared_ptr<NSManagedObject>
NSManagedObjectContext::existingObjectWithID(const std::shared_ptr<NSManagedObjectID>& objectID,
                                             std::shared_ptr<NSError>* error)
{
    auto object = objectWithID(objectID);
    // An object deleted here but not yet saved counts as missing.
    if (object && !object->deleted_) return object;
    NSError::assign(error, NSCoreDataError(NSManagedObjectReferentialIntegrityError,
                                           "no object for " + (objectID ? objectID->URIRepresentation() : "nil")));
    return nullptr;
}

NSManagedObjectContext::Objects NSManagedObjectContext::relatedObjects(NSManagedObject& source,
                                                                       const NSRelationshipDescription& relationship)
{
    Objects result;
    auto inverse = relationship.inverseRelationship();
    auto destination = relationship.destinationEntity();
    // A to-many relationship exists only through its inverse, so without one nothing is found.
    if (!inverse || !destination) return result;
    std::set<const NSManagedObject*> seen;
    auto consider = [&](const std::shared_ptr<NSManagedObject>& o) {
        // A candidate is kept only if its current in-memory link names the source. A row read from
        // the store may belong to an object that changed its link here.
        if (o && !o->deleted_ && o->entity_->isKindOfEntity(*destination) && o->refersTo(inverse->name(), source) &&
            seen.insert(o.get()).second)
            result.push_back(o);
    };
    // Stored rows exist only for a saved source. An unsaved source can be linked only by objects
    // changed in this context.
    if (source.objectID_ && !source.objectID_->isTemporaryID() && coordinator_) {
        std::vector<StoredRow> rows;
        coordinator_->withStore(
            [&](SQLiteStore& store) { rows = store.rowsReferencing(*inverse, source.objectID_->row()); });
        for (const auto& row : rows) consider(materialise(row));
    }
    for (const auto& o : possiblyChanged())
        if (o->inserted_ || o->changedKeys_.count(inverse->name())) consider(o);
    return result;
}

std::size_t NSManagedObjectContext::countOfRelatedObjects(NSManagedObject& source,
                                                          const NSRelationshipDescription& relationship)
{
    auto inverse = relationship.inverseRelationship();
    auto destination = relationship.destinationEntity();
    if (!inverse || !destination) return 0;
    // An object changed here that links to the source, or did when it was read, may count
    // otherwise than its row: then the objects are read.
    auto linkedInStore = [&](const NSManagedObject& o) {
        auto it = o.snapshot_.find(inverse->name());
        auto id = it == o.snapshot_.end() ? nullptr : NSManagedObject::referencedID(it->second);
        return id && source.objectID_ && id->isEqual(*source.objectID_);
    };
    const bool linksChanged = std::any_of(changed_.begin(), changed_.end(), [&](const auto& entry) {
        const NSManagedObject& o = *entry.second;
        return o.entity_->isKindOfEntity(*destination) &&
               (o.inserted_ || o.deleted_ || o.changedKeys_.count(inverse->name())) &&
               (o.refersTo(inverse->name(), source) || linkedInStore(o));
    });
    // Any such object, or a source without a row, means the store count could be wrong, so the
    // objects are read instead.
    if (linksChanged || !source.objectID_ || source.objectID_->isTemporaryID() || !coordinator_)
        return relatedObjects(source, relationship).size();
    std::vector<std::shared_ptr<NSEntityDescription>> kinds{destination};
    // Breadth-first: A with children B and C, and B with child D, gives [A, B, C, D].
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (const auto& sub : kinds[i]->subentities()) kinds.push_back(sub);
    std::size_t count = 0;
    coordinator_->withStore(
        [&](SQLiteStore& store) { count = store.countReferencing(*inverse, kinds, source.objectID_->row()); });
    return count;
}

void NSManagedObjectContext::applyDeleteRules()
{
    Objects work;
    for (const auto& o : possiblyChanged())
        if (o->deleted_) work.push_back(o);
    // Marks an object deleted and queues it. An already deleted object is skipped, so cycles of
    // cascades end.
    auto remove = [&](const std::shared_ptr<NSManagedObject>& o) {
        if (o && !o->deleted_) {
            o->deleted_ = true;
            noteChanged(*o);
            work.push_back(o);
        }
    };
    // Worklist: each deleted object's relationships may delete or unlink more objects, which are
    // processed in turn.
    while (!work.empty()) {
        auto deleted = work.back();
        work.pop_back();
        for (const auto& [name, relationship] : deleted->entity_->relationshipsByName()) {
            auto inverse = relationship->inverseRelationship();
            if (relationship->isToMany()) {
                // Cascade deletes each member; otherwise each member's inverse link is cleared.
                for (const auto& child : relatedObjects(*deleted, *relationship)) {
                    if (relationship->deleteRule() == NSCascadeDeleteRule)
                        remove(child);
                    else if (inverse)
                        child->setToOne(*inverse, nullptr);
                }
                continue;
            }
            auto target = objectWithID(NSManagedObject::referencedID(deleted->values_[name]));
            if (!target) continue;
            if (relationship->deleteRule() == NSCascadeDeleteRule) {
                remove(target);
            } else if (inverse && !inverse->isToMany() && target->refersTo(inverse->name(), *deleted)) {
                target->values_[inverse->name()] = Value();
                target->markChanged(inverse->name());
            }
        }
    }
}

bool NSManagedObjectContext::save(std::shared_ptr<NSError>* error)
{
    assertOnQueue("save");
    // Checked before anything else, so a context without a store fails even with no changes.
    if (!coordinator_ || !coordinator_->persistentStore()) {
        NSError::assign(error, NSCoreDataError(NSPersistentStoreSaveError, "the context has no store"));
        return false;
    }
    // With nothing to save, no notification is posted.
    if (!hasChanges()) return true;
    // Runs before the lists below are built, so cascaded deletes are among them.
    applyDeleteRules();

    Objects inserts, updates, deletes, dropped;
    // An object inserted and then deleted goes to dropped: it is only forgotten, never written.
    for (const auto& o : insertedOrder_) (o->deleted_ ? dropped : inserts).push_back(o);
    for (const auto& o : possiblyChanged()) {
        // Inserted objects were taken from insertedOrder_ already.
        if (o->inserted_) continue;
        if (o->deleted_)
            deletes.push_back(o);
        else if (!o->changedKeys_.empty())
            updates.push_back(o);
    }

    // Check every value to be written against its attribute first: nothing is written otherwise.
    std::map<const NSManagedObject*, std::map<std::string, Value>> memory, columns;
    // Fills memory and columns for each checked key, and stops at the first bad value with its
    // error. Keys that are not attributes pass.
    auto check = [&](const std::shared_ptr<NSManagedObject>& o, const std::string& key) {
        auto attribute = o->entity_->attributeNamed(key);
        if (!attribute) return true;
        Value value = o->values_.count(key) ? o->values_[key] : Value();
        Check result = storedForm(*attribute, value, memory[o.get()][key], columns[o.get()][key]);
        if (result != Check::Ok) NSError::assign(error, validationError(result, *o, key, value));
        return result == Check::Ok;
    };
    // An insert checks every attribute, so an unset required one is caught. An update checks only
    // its changed keys.
    for (const auto& o : inserts)
        for (const auto& [name, attribute] : o->entity_->attributesByName())
            if (!check(o, name)) return false;
    for (const auto& o : updates)
        for (const auto& key : o->changedKeys_)
            if (!check(o, key)) return false;

    std::set<std::string> deletedKeys;
    for (const auto& o : deletes) deletedKeys.insert(o->objectID_->key());
    std::map<std::string, std::int64_t> newRows;  // temporary ID key -> row
    // The row a to-one reference names in the store (as read: the snapshot), or will name once
    // this save is written (a link to an object deleted by it is none).
    auto readRow = [&](const Value& reference) -> Value {
        auto id = NSManagedObject::referencedID(reference);
        return id && !id->isTemporaryID() ? Value(id->row()) : Value();
    };
    // A link to an object deleted in this save writes null. A temporary ID writes the row its
    // insert got here, or null when that object is not saved in this batch.
    auto rowValue = [&](const Value& reference) -> Value {
        auto id = NSManagedObject::referencedID(reference);
        if (!id || deletedKeys.count(id->key())) return {};
        if (!id->isTemporaryID()) return Value(id->row());
        auto it = newRows.find(id->key());
        return it == newRows.end() ? Value() : Value(it->second);
    };
    std::map<const NSManagedObject*, std::map<std::string, Value>> storeWins;
    std::set<const NSManagedObject*> gone;
    bool written = false;
    // Everything below is one transaction: any failure rolls it all back and leaves the objects
    // untouched.
    coordinator_->withStore([&](SQLiteStore& store) {
        if (!store.begin(error)) return;
        auto fail = [&] { store.rollback(); };
        // First pass: rows with attribute columns only, so every new object has a row number
        // before links are written.
        for (const auto& o : inserts) {
            auto row = store.insert(*o->entity_, columns[o.get()], error);
            if (!row) return fail();
            newRows[o->objectID_->key()] = *row;
        }
        // Second pass: links, which may name another object inserted later in the same save. New A
        // pointing at new B gets B's row here.
        for (const auto& o : inserts) {
            std::map<std::string, Value> links;
            for (const auto& [key, value] : o->values_)
                if (isToOne(*o->entity_, key)) links[key] = rowValue(value);
            if (!store.update(*o->entity_, newRows[o->objectID_->key()], links, error)) return fail();
        }
        for (const auto& o : updates) {
            auto current = store.row(*o->entity_, o->objectID_->row());
            // A row deleted by another context is skipped; its object is forgotten after commit.
            if (!current) {
                gone.insert(o.get());
                continue;
            }
            std::map<std::string, Value> writes;
            for (const auto& key : o->changedKeys_) {
                bool link = isToOne(*o->entity_, key);
                // To-many keys have no column on this side.
                if (!link && !o->entity_->attributeNamed(key)) continue;
                Value stored = current->values.count(key) ? current->values[key] : Value();
                Value read = o->snapshot_.count(key) ? o->snapshot_[key] : Value();
                // Conflict test: the store differs from what this object last read. A link's
                // snapshot holds an ID, so it is compared as a row number.
                if (!storeValuesEqual(stored, link ? readRow(read) : read)) {
                    // NSErrorMergePolicy aborts the whole save.
                    if (mergePolicy_ == NSErrorMergePolicy) {
                        NSError::assign(error, NSCoreDataError(NSManagedObjectMergeError,
                                                               NSStringWithFormat("%@.%@ was changed by another save",
                                                                                  o->entity_->name(), key)));
                        return fail();
                    }
                    // Store-trump keeps the stored value and writes nothing for the key. Any other
                    // policy writes this object's value over the other save.
                    if (mergePolicy_ == NSMergeByPropertyStoreTrumpMergePolicy) {
                        storeWins[o.get()][key] = stored;
                        continue;
                    }
                }
                writes[key] = link ? rowValue(o->values_[key]) : columns[o.get()][key];
            }
            if (!store.update(*o->entity_, o->objectID_->row(), writes, error)) return fail();
        }
        for (const auto& o : deletes)
            if (!store.remove(*o->entity_, o->objectID_->row(), error)) return fail();
        if (!store.commit(error)) return fail();
        written = true;
    });
    // On failure the objects keep their temporary IDs and their changes, so the save can be tried
    // again.
    if (!written) return false;

    // The store has it all: objects take their saved state.
    std::string storeID = storeIdentifier();
    std::map<std::string, std::shared_ptr<NSManagedObjectID>> permanentIDs;
    Value::Array insertedIDs, updatedIDs, deletedIDs;
    for (const auto& o : inserts) {
        auto id = NSManagedObjectID::permanent(o->entity_, storeID, newRows[o->objectID_->key()]);
        permanentIDs[o->objectID_->key()] = id;
        // The object is registered again under its permanent ID, and the temporary key no longer
        // finds it.
        registered_.erase(o->objectID_->key());
        o->objectID_ = id;
        registered_[id->key()] = o;
        o->inserted_ = false;
        insertedIDs.emplace_back(id);
    }
    // Replaces a temporary ID with its new permanent ID.
    auto permanent = [&](Value& value) {
        auto id = value.object<NSManagedObjectID>();
        if (id && id->isTemporaryID() && permanentIDs.count(id->key())) value = Value(permanentIDs[id->key()]);
    };
    // Only an object changed since its last save can refer to one that was new until now.
    if (!permanentIDs.empty())
        for (const auto* changed : {&inserts, &updates})
            for (const auto& o : *changed) {
                for (auto& [name, value] : o->values_) permanent(value);
                for (auto& [name, value] : o->snapshot_) permanent(value);
            }
    for (const auto& o : inserts) {
        // The checked form replaces what was set: an Integer64 attribute set to 3.9 now holds 3.
        for (const auto& [key, value] : memory[o.get()]) o->values_[key] = value;
        o->snapshot_ = o->values_;
        o->changedKeys_.clear();
    }
    for (const auto& o : updates) {
        if (gone.count(o.get())) {
            NSLog("%s %@", "-[NSManagedObjectContext save:]",
                  NSStringWithFormat("dropped the changes of %@: another context deleted it", o->objectID_));
            forget(o);
            continue;
        }
        for (const auto& key : o->changedKeys_) {
            // A value kept from the store is adopted. A stored integer for a link becomes the ID
            // of that row.
            auto adopted = storeWins[o.get()].find(key);
            if (adopted != storeWins[o.get()].end()) {
                auto relationship = o->entity_->relationshipNamed(key);
                o->values_[key] = relationship && adopted->second.isInteger()
                                      ? Value(NSManagedObjectID::permanent(relationship->destinationEntity(), storeID,
                                                                           adopted->second.longLongValue()))
                                      : adopted->second;
            } else if (memory[o.get()].count(key)) {
                o->values_[key] = memory[o.get()][key];
            }
            // The snapshot now matches what the store holds for the key.
            o->snapshot_[key] = o->values_[key];
        }
        o->changedKeys_.clear();
        updatedIDs.emplace_back(o->objectID_);
    }
    for (const auto& o : deletes) {
        // The ID is recorded before forget detaches the object.
        deletedIDs.emplace_back(o->objectID_);
        forget(o);
    }
    for (const auto& o : dropped) forget(o);
    // Inserts are all saved, dropped or forgotten by now.
    insertedOrder_.clear();
    for (auto it = changed_.begin(); it != changed_.end();)
        it = it->second->hasChanges() ? std::next(it) : changed_.erase(it);

    // The payload carries IDs, not objects, so a context receiving it looks them up in its own
    // registry.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSManagedObjectContextDidSaveNotification, self(),
        Value::dictionary({{NSInsertedObjectsKey, Value(std::move(insertedIDs))},
                           {NSUpdatedObjectsKey, Value(std::move(updatedIDs))},
                           {NSDeletedObjectsKey, Value(std::move(deletedIDs))}}));
    return true;
}

std::optional<NSManagedObjectContext::Objects>
NSManagedObjectContext::executeFetchRequest(const NSFetchRequest& request, std::shared_ptr<NSError>* error)
{
    assertOnQueue("executeFetchRequest");
    // The name is resolved only now, so an unknown entity fails here with an error.
    auto entity = coordinator_ ? coordinator_->managedObjectModel()->entityNamed(request.entityName()) : nullptr;
    if (!entity) {
        NSError::assign(error,
                        NSCoreDataError(NSPersistentStoreInvalidTypeError, "no entity named " + request.entityName()));
        return std::nullopt;
    }
    std::vector<std::shared_ptr<NSEntityDescription>> entities{entity};
    if (request.includesSubentities())
        for (std::size_t i = 0; i < entities.size(); ++i)
            for (const auto& sub : entities[i]->subentities()) entities.push_back(sub);
    auto wanted = [&](const NSEntityDescription& e) {
        return std::any_of(entities.begin(), entities.end(), [&](const auto& w) { return w.get() == &e; });
    };

    // A predicate naming a value of a string, integer or Boolean attribute, or object IDs, lets
    // the store read the matching rows only. The objects changed here since they were read may
    // match now although their rows do not, so they are candidates too; the predicate then
    // decides on every one.
    std::string key;
    Value compared;
    std::shared_ptr<NSAttributeDescription> byText, byNumber;
    const std::vector<std::shared_ptr<NSManagedObjectID>>* byID =
        request.predicate() ? request.predicate()->selfInObjectIDs() : nullptr;
    // An ID list takes precedence over an equality test.
    if (!byID && request.predicate() && request.predicate()->isEqualityOnKey(&key, &compared)) {
        auto attribute = entity->attributeNamed(key);
        // A key that is not an attribute falls to BinaryData, which no branch accepts.
        const auto type = attribute ? attribute->attributeType() : NSAttributeType::BinaryData;
        const bool whole = compared.isInteger() || compared.isBool();
        if (type == NSAttributeType::String && compared.isString())
            byText = attribute;
        else if ((type == NSAttributeType::Integer64 && whole) ||
                 (type == NSAttributeType::Boolean && whole &&
                  (compared.longLongValue() == 0 || compared.longLongValue() == 1)))
            byNumber = attribute;
    }
    std::vector<std::int64_t> numbers;
    if (byID) {
        const std::string store = storeIdentifier();
        for (const auto& id : *byID)
            if (id && !id->isTemporaryID() && id->storeIdentifier() == store) numbers.push_back(id->row());
    }
    const bool narrowed = byID || byText || byNumber;

    std::vector<StoredRow> rows;
    std::shared_ptr<NSError> failure;
    // withStore answers false when there is no store.
    if (!coordinator_->withStore([&](SQLiteStore& store) {
            if (byText)
                rows = store.rowsWithText(entities, *byText, *compared.asString(), &failure);
            else if (byNumber)
                rows = store.rowsWithNumber(entities, *byNumber, compared.longLongValue(), &failure);
            else if (byID)
                rows = store.rowsNumbered(entities, numbers, &failure);
            else
                rows = store.rows(entities, &failure);
        })) {
        NSError::assign(error, NSCoreDataError(NSPersistentStoreSaveError, "the context has no store"));
        return std::nullopt;
    }
    if (failure) {
        NSError::assign(error, failure);
        return std::nullopt;
    }
    Objects candidates;
    std::set<const NSManagedObject*> seen;
    for (const auto& row : rows) {
        // Registered objects come back with their in-memory values, not the row's.
        candidates.push_back(materialise(row));
        seen.insert(candidates.back().get());
    }
    if (narrowed) {
        for (const auto& [raw, o] : changed_)
            if (o->isUpdated() && wanted(*o->entity_) && seen.insert(o.get()).second) candidates.push_back(o);
        // In row order, as a fetch of every row answers them.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a->objectID_->row() < b->objectID_->row(); });
    }
    for (const auto& o : insertedOrder_)
        if (wanted(*o->entity_) && !seen.count(o.get())) candidates.push_back(o);
    Objects result;
    for (const auto& o : candidates)
        if (!o->deleted_ && (!request.predicate() || request.predicate()->evaluateWithObject(*o))) result.push_back(o);
    if (!request.sortDescriptors().empty()) {
        // Each object's sort values read once, not at every comparison.
        const auto& descriptors = request.sortDescriptors();
        std::vector<std::pair<std::vector<Value>, std::shared_ptr<NSManagedObject>>> keyed;
        keyed.reserve(result.size());
        for (auto& o : result) {
            std::vector<Value> values;
            values.reserve(descriptors.size());
            for (const auto& d : descriptors) values.push_back(o->valueForKeyPath(d->key()));
            keyed.emplace_back(std::move(values), std::move(o));
        }
        // Stable, so objects with equal keys keep their candidate order.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            for (std::size_t i = 0; i < descriptors.size(); ++i) {
                int c = descriptors[i]->compareValues(a.first[i], b.first[i]);
                if (c != 0) return c < 0;
            }
            return false;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) result[i] = std::move(keyed[i].second);
    }
    // The limit applies after filtering and sorting.
    if (request.fetchLimit() > 0 && result.size() > request.fetchLimit()) result.resize(request.fetchLimit());
    return result;
}

void NSManagedObjectContext::takeStoredValues(NSManagedObject& object, const std::map<std::string, Value>& stored,
                                              bool keepChanges)
{
    // Without keeping changes the object takes the stored state whole, and its unsaved edits are
    // lost.
    if (!keepChanges) {
        object.changedKeys_.clear();
        object.values_ = stored;
        object.snapshot_ = stored;
        return;
    }
    for (const auto& [name, property] : object.entity_->propertiesByName()) {
        // Only attributes and to-one links have stored values; to-many keys are skipped.
        if (!object.entity_->attributeNamed(name) && !isToOne(*object.entity_, name)) continue;
        auto it = stored.find(name);
        Value value = it == stored.end() ? Value() : it->second;
        // A changed property keeps its value and the snapshot it was changed from, so the merge
        // policy still sees the store's change at the next save.
        if (object.changedKeys_.count(name)) continue;
        // A property missing from the row becomes nil.
        object.values_[name] = value;
        object.snapshot_[name] = value;
    }
}

void NSManagedObjectContext::refreshObject(const std::shared_ptr<NSManagedObject>& object, bool mergeChanges)
{
    assertOnQueue("refreshObject");
    // An inserted object has no row to read.
    if (!object || object->inserted_ || object->context_.lock().get() != this) return;
    std::optional<StoredRow> row;
    coordinator_->withStore([&](SQLiteStore& store) { row = store.row(*object->entity_, object->objectID_->row()); });
    if (!row) {
        // The row is gone, so the object leaves the context.
        forget(object);
        return;
    }
    // The hook runs before the values are replaced.
    object->willTurnIntoFault();
    takeStoredValues(*object, valuesOfRow(*row), mergeChanges);
}

void NSManagedObjectContext::forget(const std::shared_ptr<NSManagedObject>& object)
{
    // The hook runs first, while the object is still registered.
    object->willTurnIntoFault();
    registered_.erase(object->objectID_->key());
    changed_.erase(object.get());
    insertedOrder_.erase(std::remove(insertedOrder_.begin(), insertedOrder_.end(), object), insertedOrder_.end());
    // With no context, later reads of relationships answer nil and changes reach no context.
    object->context_.reset();
}

void NSManagedObjectContext::reset()
{
    assertOnQueue("reset");
    // A copy, since forget erases entries from registered_ while the loop runs.
    auto objects = registeredObjects();
    for (const auto& o : objects) forget(o);
    registered_.clear();
    insertedOrder_.clear();
    changed_.clear();
}

void NSManagedObjectContext::mergeChangesFromContextDidSaveNotification(
    const std::shared_ptr<NSNotification>& notification)
{
    assertOnQueue("mergeChangesFromContextDidSaveNotification");
    if (!notification || !coordinator_) return;
    const Value& info = notification->userInfo();
    // Only objects already registered here are touched; other IDs are ignored.
    auto registeredFor = [&](const Value& v) -> std::shared_ptr<NSManagedObject> {
        auto id = v.object<NSManagedObjectID>();
        auto it = id ? registered_.find(id->key()) : registered_.end();
        return it == registered_.end() ? nullptr : it->second;
    };
    Value updatedIDs = info[NSUpdatedObjectsKey];
    Value deletedIDs = info[NSDeletedObjectsKey];
    if (const auto* updated = updatedIDs.asArray()) {
        for (const auto& v : *updated) {
            auto object = registeredFor(v);
            if (!object || object->inserted_) continue;
            std::optional<StoredRow> row;
            coordinator_->withStore(
                [&](SQLiteStore& store) { row = store.row(*object->entity_, object->objectID_->row()); });
            if (!row) {
                forget(object);
                continue;
            }
            object->willTurnIntoFault();
            // Local changes are kept, so a conflicting edit meets the merge policy at this
            // context's next save.
            takeStoredValues(*object, valuesOfRow(*row), true);
        }
    }
    if (const auto* deleted = deletedIDs.asArray())
        for (const auto& v : *deleted)
            if (auto object = registeredFor(v)) forget(object);
    // Reposts the saved payload under the objects-did-change name with this context as sender,
    // which is how a fetched results controller here refetches.
    NSNotificationCenter::defaultCenter()->postNotificationName(NSManagedObjectContextObjectsDidChangeNotification,
                                                                self(), info);
}

}  // namespace tessel

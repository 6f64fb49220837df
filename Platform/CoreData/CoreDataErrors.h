/*
 * Declares the object store's error codes and one helper that builds an NSError from a code and a
 * description. The context's save, fetch and lookup paths make their errors through that helper.
 */
#pragma once
// Codes of the object store's errors, all in NSCocoaErrorDomain.

#include "Foundation/NSError.h"

#include <memory>
#include <string>

namespace tessel {

enum : NSInteger {
    NSFileReadUnknownError = 256,
    NSFileReadCorruptFileError = 259,
    NSManagedObjectValidationError = 1550,
    NSValidationMissingMandatoryPropertyError = 1570,
    NSManagedObjectReferentialIntegrityError = 133000,
    NSManagedObjectMergeError = 133020,
    NSPersistentStoreInvalidTypeError = 134000,
    NSPersistentStoreSaveError = 134030,
    NSPersistentStoreIncompatibleVersionHashError = 134100,
};

// The domain is always NSCocoaErrorDomain. The code is not checked against the enum, so any
// NSInteger passes through.
inline std::shared_ptr<NSError> NSCoreDataError(NSInteger code, const std::string& description)
{
    return NSError::errorWithDescription(NSCocoaErrorDomain, code, description);
}

}  // namespace tessel

/*
 * Reads the two analytics identifiers. The advertising one is reached by run-time messages to a
 * class looked up by name, so nothing here links against it. The per-install one is read from the
 * user defaults and made at most once per install under a process-wide lock.
 */
#include "TesselSDKImaging/QZUniqueIdentifierManager.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSUUID.h"
#include "Foundation/NSUserDefaults.h"

#include <mutex>

namespace tessel {

std::optional<std::string> QZUniqueIdentifierManager::advertisingIdentifier() {
  auto cls = NSClassFromString("ASIdentifierManager");
  if (!cls) return std::nullopt;
  auto manager = cls->performSelector("sharedManager").object();
  if (!manager) return std::nullopt;
  auto identifier = manager->performSelector("advertisingIdentifier").object();
  if (!identifier) return std::nullopt;
  Value text = identifier->performSelector("UUIDString");
  // A non-string answer counts as no identifier.
  if (!text.isString()) return std::nullopt;
  return *text.asString();
}

std::string QZUniqueIdentifierManager::tesselIdentifier() {
  // Two first calls racing on different threads would otherwise each make and store a UUID,
  // handing out two different "per-install" identifiers.
  static std::mutex creation;
  std::lock_guard lock(creation);
  auto defaults = NSUserDefaults::standardUserDefaults();
  Value stored = defaults->objectForKey(TESSEL_UNIQUE_ID_KEY);
  // A stored value that is empty or not a string is treated as missing and overwritten with a
  // fresh UUID.
  if (stored.isString() && !stored.asString()->empty()) return *stored.asString();
  std::string identifier = NSUUID::UUID()->UUIDString();
  defaults->setObject(identifier, TESSEL_UNIQUE_ID_KEY);
  // Written through at once, so a later read finds this identifier instead of making another.
  defaults->synchronize();
  return identifier;
}

}  // namespace tessel

#pragma once
// Files written whole or not at all (Files/FilePartial.h): a partial file beside the target, synced,
// given the target's mode, renamed over it. A failure leaves the target as it was and no
// temporary file behind; a kill leaves one the next start's sweep removes.

#include <string>

#include "Foundation/Value.h"

namespace tessel {

bool QZWriteFileAtomically(const std::string& path, const Value::Data& bytes, std::string* reason = nullptr);

}  // namespace tessel

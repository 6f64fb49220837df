/*
 * Forwards to FileWriteWhole, which writes the bytes whole or not at all and reports why.
 */
#include "TesselSDK/remote/files/QZAtomicFile.h"

#include "Files/FilePartial.h"

namespace tessel {

bool QZWriteFileAtomically(const std::string& path, const Value::Data& bytes, std::string* reason)
{
    return FileWriteWhole(path, bytes.data(), bytes.size(), reason);
}

}  // namespace tessel

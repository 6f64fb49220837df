#include "TesselSDK/remote/files/QZAtomicFile.h"

#include <cstdlib>

#include <unistd.h>

#include "Files/FilePartial.h"

namespace tessel {

bool QZWriteFileAtomically(const std::string& path, const Value::Data& bytes, std::string* reason)
{
    return FileWriteWhole(path, bytes.data(), bytes.size(), reason);
}

std::string QZCreateUniqueFile(const std::string& directory, const std::string& prefix, const std::string& extension)
{
    std::string path = directory + "/" + prefix + "XXXXXX" + extension;
    const int descriptor = ::mkstemps(path.data(), static_cast<int>(extension.size()));
    if (descriptor < 0) return {};
    ::close(descriptor);
    return path;
}

}  // namespace tessel

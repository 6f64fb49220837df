#pragma once
// The file operations the editor and its stores perform, with the platform's error reporting (NSError out
// parameters, NSPOSIXErrorDomain codes from the failing call). Nothing here replaces a file: a file
// put in place of another is written whole through Files/FilePartial.h.

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"

#include <memory>
#include <string>
#include <vector>

namespace tessel {

class NSFileManager : public NSObject {
public:
    using NSObject::NSObject;
    // One for the process, never destroyed: threads still running at exit may ask for it.
    static std::shared_ptr<NSFileManager> defaultManager();

    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                               std::shared_ptr<NSError>* error = nullptr) const;
    // Fails when the destination exists, as the platform does.
    bool moveItemAtPath(const std::string& source, const std::string& destination,
                        std::shared_ptr<NSError>* error = nullptr) const;
    // Copies a file or a directory tree; fails when the destination exists, as the platform does.
    bool copyItemAtPath(const std::string& source, const std::string& destination,
                        std::shared_ptr<NSError>* error = nullptr) const;
    bool removeItemAtPath(const std::string& path, std::shared_ptr<NSError>* error = nullptr) const;
    // Names (not paths) of the entries, sorted.
    std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path,
                                                       std::shared_ptr<NSError>* error = nullptr) const;
};

}  // namespace tessel

/*
 * File operations are built on stat, mkdir, lstat and std::filesystem calls. posixError turns each
 * failure into an NSPOSIXErrorDomain error carrying the system message and the path, stored only
 * when the caller passed an out-parameter. Moves and copies first check the destination with lstat
 * and refuse if anything is there. The other operations pass the library's error code through,
 * using EEXIST or ENOENT where the library reports no error but the outcome is still a failure.
 */
#include "Foundation/NSFileManager.h"
#include "Dispatch/DispatchShutdown.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tessel {

namespace {

void posixError(std::shared_ptr<NSError>* error, int code, const std::string& path)
{
    NSError::assign(error, NSError::errorWithDomain(NSPOSIXErrorDomain, code,
                                                    Value::dictionary({{NSLocalizedDescriptionKey, std::strerror(code)},
                                                                       {NSFilePathErrorKey, path}})));
}

// Moves and copies never replace: anything at the destination, even a dangling link, refuses them.
bool destinationIsFree(const std::string& destination, std::shared_ptr<NSError>* error)
{
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as taken. Any lstat
    // failure answers that the destination is free.
    if (::lstat(destination.c_str(), &st) != 0) return true;
    posixError(error, EEXIST, destination);
    return false;
}

}  // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager()
{
    // Never destroyed: downloads end on workers the process never joins, while exit runs.
    static auto* manager =
        DispatchShutdown::freedAtUnload(new std::shared_ptr<NSFileManager>(NSObject::create<NSFileManager>()));
    return *manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
    struct stat st {};
    // stat follows links, so a dangling link answers false here. isDirectory is left untouched
    // whenever the answer is false.
    if (::stat(path.c_str(), &st) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                          std::shared_ptr<NSError>* error) const
{
    std::error_code ec;
    if (withIntermediateDirectories) {
        std::filesystem::create_directories(path, ec);
        // create_directories reports no error when the path already exists, so the directory check
        // decides the result. An existing directory succeeds; an existing file fails with EEXIST.
        if (!ec && std::filesystem::is_directory(path, ec)) return true;
        posixError(error, ec ? ec.value() : EEXIST, path);
        return false;
    }
    // The process umask narrows mode 0755. An existing directory fails here with mkdir's EEXIST.
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    posixError(error, errno, path);
    return false;
}

bool NSFileManager::moveItemAtPath(const std::string& source, const std::string& destination,
                                   std::shared_ptr<NSError>* error) const
{
    if (!destinationIsFree(destination, error)) return false;
    std::error_code ec;
    std::filesystem::rename(source, destination, ec);
    if (!ec) return true;
    // The error's path is the source, whichever side made the rename fail.
    posixError(error, ec.value(), source);
    return false;
}

bool NSFileManager::copyItemAtPath(const std::string& source, const std::string& destination,
                                   std::shared_ptr<NSError>* error) const
{
    if (!destinationIsFree(destination, error)) return false;
    std::error_code ec;
    std::filesystem::copy(source, destination, std::filesystem::copy_options::recursive, ec);
    if (!ec) return true;
    posixError(error, ec.value(), source);
    return false;
}

bool NSFileManager::removeItemAtPath(const std::string& path, std::shared_ptr<NSError>* error) const
{
    std::error_code ec;
    auto removed = std::filesystem::remove_all(path, ec);
    // remove_all returns how many entries it deleted. 0 means nothing was at the path, which is
    // reported as ENOENT rather than success.
    if (!ec && removed > 0) return true;
    posixError(error, ec ? ec.value() : ENOENT, path);
    return false;
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                  std::shared_ptr<NSError>* error) const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        posixError(error, ec.value(), path);
        return {};
    }
    // std::string ordering is bytewise, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tessel

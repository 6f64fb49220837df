#pragma once
// Test support: a small tmpfs mounted over a directory for the life of the object, so a store can
// meet a really full disk. Mounting needs root; where it is refused `mounted()` is false and the
// test skips. `fill()` writes one file until the file system refuses another byte.

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessel {

class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& directory, std::size_t bytes) : directory_(directory)
    {
        std::filesystem::create_directories(directory_);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tessel-test", directory_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) reason_ = std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& directory() const { return directory_; }
    const std::string& reason() const { return reason_; }

    // Takes every free byte; answers the filler's path.
    std::filesystem::path fill() const
    {
        const std::filesystem::path filler = directory_ / "filler";
        std::FILE* file = std::fopen(filler.c_str(), "wb");
        if (!file) return filler;
        std::setvbuf(file, nullptr, _IONBF, 0);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {}
        while (std::fwrite(block.data(), 1, 1, file) == 1) {}
        std::fclose(file);
        return filler;
    }

private:
    std::filesystem::path directory_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace tessel

/*
 * Makes the non-regular paths a program must refuse to read or write inside a test's own folder,
 * each paired with the words its refusal must contain, and writes small PNG files for limit tests.
 * The PNG writer builds each chunk by hand: a big-endian length, a four-byte type, the data, and a
 * CRC over the type and data.
 */
#include "support/HostileFiles.h"

#include <array>
#include <cstring>
#include <fstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessel {

namespace example_test {

namespace {

// This is the reflected CRC-32 that PNG chunks carry, computed bit by bit: start from all ones,
// fold in each byte, and invert the result at the end.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t length)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // The expression 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
        // so the polynomial is XORed in only after a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Writes the most significant byte first, as PNG stores every integer: 0x00000140 goes out as
    // 00 00 01 40.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so both are gathered into one
    // buffer before it is computed.
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    appendBigEndian(out, crc32(typed.data(), typed.size()));
}

}  // namespace

std::vector<HostileFile> hostileFiles(const std::filesystem::path& dir)
{
    const std::filesystem::path folder = dir / "a-folder.png";
    std::filesystem::create_directories(folder);
    const std::filesystem::path fifo = dir / "a-fifo.png";
    // The FIFO has no writer, so a program that opened it for reading would wait there instead of
    // refusing it.
    mkfifo(fifo.c_str(), 0600);
    const char* notRegular = "is not a regular file (a device, a FIFO or a socket)";
    return {{folder.string(), "is a directory"}, {"/dev/zero", notRegular}, {fifo.string(), notRegular}};
}

std::vector<HostileFile> hostileOutputs(const std::filesystem::path& dir)
{
    const char* notRegular = "is not a regular file (a device, a FIFO or a socket)";
    const std::filesystem::path fifo = dir / "out-fifo.png", device = dir / "out-device.png",
                                socketPath = dir / "out-socket.png", folder = dir / "out-folder.png",
                                link = dir / "out-link.png";
    mkfifo(fifo.c_str(), 0600);
    // Made here, never the machine's own /dev/full: a test gone wrong replaces only its copy.
    mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7));
    // Binding a Unix-domain socket to the path is what makes the socket file appear, and the file
    // stays after the descriptor is closed.
    if (const int fd = socket(AF_UNIX, SOCK_STREAM, 0); fd >= 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path has a fixed size, so the copy stops one byte short of it, and the
        // zero-initialised address keeps the terminator.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(fd);
    }
    std::filesystem::create_directories(folder);
    // The link points at the FIFO, so a program that followed it would reach a non-regular file;
    // that is why its expected reason is the FIFO's.
    std::filesystem::create_symlink(fifo, link);
    return {{fifo.string(), notRegular},
            {device.string(), notRegular},
            {socketPath.string(), notRegular},
            {folder.string(), "is a directory"},
            {link.string(), notRegular}};
}

std::vector<std::string> partialFilesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> partial;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find(".partial-") != std::string::npos)
            partial.push_back(entry.path().filename().string());
    return partial;
}

void writePNGHeaderOnly(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // 8-bit RGBA, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    // A decoder reads the header up to the first data chunk: an empty deflate stream.
    appendChunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendChunk(png, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace example_test

}  // namespace tessel

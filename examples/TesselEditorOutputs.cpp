/*
 * Decides where the editor's outputs go and keeps them off the input photo. Paths count as one
 * file when stat reports the same device and inode. Screenshot names are taken from a script and
 * resolved under a folder, then checked against the input. A free -edited name is claimed by
 * creating it exclusively, and a folder's writability is tested by making and removing a probe
 * file.
 */
#include "TesselEditorOutputs.h"

#include "TesselEditorScript.h"
#include "TesselEditorScriptLine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace tessel_editor {

std::string screenshotPath(const std::string& directory, const std::string& name)
{
    return (std::filesystem::path(directory) / (name + ".png")).string();
}

bool namesSameFile(const std::string& a, const std::string& b)
{
    // stat follows symbolic links; a hard link is the same inode under another name.
    struct stat first {}, second {};
    // A path that does not exist or cannot be stat'ed counts as different, so an output not yet
    // written never matches the input.
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string writeOverInput(const std::string& input, const std::optional<std::string>& output,
                           const std::optional<std::string>& screenshots, const std::string& scriptText)
{
    if (output && namesSameFile(*output, input)) return *output;
    if (!screenshots) return "";
    for (const std::string& text : splitLines(scriptText)) {
        const ScriptLine line = parseScriptLine(text);
        // Only well-formed screenshot lines name files; other kinds of line, and lines with a
        // parse error, are skipped.
        if (line.kind != ScriptLine::Kind::Screenshot || !line.error.empty()) continue;
        const std::string path = screenshotPath(*screenshots, line.text);
        if (namesSameFile(path, input)) return path;
    }
    return "";
}

std::string reserveEditedPath(const std::string& input, std::string* error)
{
    const std::filesystem::path photo(input);
    const std::string name = photo.stem().string();
    // Far more than a folder holds of one photo's edits; the bound only keeps a full folder finite.
    for (int number = 1; number <= 100000; ++number) {
        // Example: for photo.jpg the tries are photo-edited.png, then photo-edited-2.png,
        // photo-edited-3.png, and so on.
        const std::string suffix = number == 1 ? "-edited.png" : "-edited-" + std::to_string(number) + ".png";
        const std::string path = (photo.parent_path() / (name + suffix)).string();
        // O_EXCL makes the open fail with EEXIST when the name exists, so checking a name and
        // claiming it is one atomic step.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Any error other than an existing name, such as a missing folder or a denied permission,
        // would repeat for every number, so the search stops here.
        if (errno != EEXIST) {
            if (error) *error = path + ": " + std::strerror(errno);
            return "";
        }
    }
    if (error) *error = (photo.parent_path() / (name + "-edited.png")).string() + ": every numbered name is taken";
    return "";
}

std::string cannotMakeFileBeside(const std::string& path)
{
    const std::filesystem::path target(path);
    // Built by appending: GCC 12 takes "." + name for an overlapping copy (-Wrestrict).
    std::string probeName = ".";
    probeName += target.filename().string();
    probeName += ".probe-";
    probeName += std::to_string(getpid());
    const std::filesystem::path probe = target.parent_path() / probeName;
    // The probe name carries the process id, so runs in different processes do not collide on it.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return path + ": " + std::strerror(errno);
    close(fd);
    // Only whether the probe could be created matters, so it is removed at once.
    unlink(probe.c_str());
    return "";
}

}  // namespace tessel_editor

}  // namespace tessel

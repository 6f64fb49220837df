#include "TesselEditorOutputs.h"

#include "TesselEditorScript.h"
#include "TesselEditorScriptLine.h"

#include "ImageIO/ImageIOImageFile.h"
#include "Files/FilePartial.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    return FileNamesSameFile(a, b);
}

std::string writeOverInput(const std::string& input, const std::optional<std::string>& output,
                           const std::optional<std::string>& screenshots, const std::string& scriptText)
{
    if (output && namesSameFile(*output, input)) return *output;
    if (!screenshots) return "";
    for (const std::string& text : splitLines(scriptText)) {
        const ScriptLine line = parseScriptLine(text);
        if (line.kind != ScriptLine::Kind::Screenshot || !line.error.empty()) continue;
        const std::string path = screenshotPath(*screenshots, line.text);
        if (namesSameFile(path, input)) return path;
    }
    return "";
}

std::string editedPath(const std::string& input, int number)
{
    const std::filesystem::path photo(input);
    const std::string suffix = number == 1 ? "-edited.png" : "-edited-" + std::to_string(number) + ".png";
    return (photo.parent_path() / (photo.stem().string() + suffix)).string();
}

std::string cannotWrite(const std::optional<std::string>& output, const std::string& input)
{
    const std::string target = output.value_or(editedPath(input, 1));
    // A link OUT is written through: the folder that takes the file is its file's.
    std::string ignored;
    const std::string file = FileFollowLinks(target, &ignored);
    const std::string folder = FileFolderOf(file.empty() ? target : file);
    // A name longer than its folder takes, or a path through a file or a loop of links.
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0 && errno != ENOENT) return ImageIOQuotedName(target) + ": " + std::strerror(errno);
    const std::string reason = FileProbeFolder(folder);
    if (reason.empty()) return "";
    // OUT is what the person named; without it, the folder is what takes no file.
    return output ? ImageIOQuotedName(*output) + ": " + reason : "in the folder " + (folder.empty() ? "." : folder) + ": " + reason;
}

}  // namespace tessel_editor

}  // namespace tessel

#pragma once
// What the customizer writes replaces what was there as the tree's writer does
// (Platform/Files/FilePartial.h): the new file or bundle folder takes the mode (and, where the
// process may, the owner) of the one it replaces, and a name that is a symbolic link is written
// through to what it names, the link staying. A copy, not a link to that library: the customizer
// links nothing of the tree (SDK-Customizer/CMakeLists.txt), so this keeps the same rules by hand.

#include <optional>
#include <string>

namespace customizer {

// What `path` names once every symbolic link on its last component is followed; `path` itself when
// it is no link or names nothing yet. Nullopt with "PATH is a link to NAME, which does not exist"
// (NAME also in `missing`) or the reason for a loop in `error`.
std::optional<std::string> QZFollowLinks(const std::string& path, std::string* error, std::string* missing = nullptr);

// Gives the open file or folder `fd` the mode and owner of the entry `existing` names now (of the
// same kind); true, untouched, when nothing of that kind is there. A change of owner only root may
// make is skipped quietly; a mode that cannot be given fails, naming `existing`.
bool QZTakeModeAndOwner(int fd, const std::string& existing, std::string* error);

}  // namespace customizer

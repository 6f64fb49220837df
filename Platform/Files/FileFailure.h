#pragma once
// What a person reads when the disk says no: a full disk is called full and a read-only one
// read-only, each with the folder, so that the one line says what to free or where to look.

#include <string>

namespace tessel {

// "the disk holding FOLDER is full", "the folder FOLDER is on a read-only disk", else errno's
// reason with the folder ("FOLDER: Permission denied").
std::string FileFailureInFolder(int error, const std::string& folder);

// Whether `folder` takes a byte: a new file ".tessel.probe-PID-N" is made there, written, synced
// and removed. It is made only where nothing holds its name, never through a link: a link or file
// planted under that name stays as it is and the next number is tried. 0 when the folder takes the
// byte, else errno's reason (ENOSPC on a full disk, which still makes an empty file; EROFS).
int FileFolderRefusal(const std::string& folder);

// The same answer asked cheaply first: the folder is probed only when statvfs says its disk is
// read-only or has no block free (root may still write into the blocks kept for it). 0 when the
// disk takes a byte or the folder is not there; otherwise the disk's refusal (ENOSPC, EROFS, ...).
// A file already there may still take bytes on a full disk (its last block's slack, a database's
// journal left from the last run): asking first keeps a full disk from being met halfway.
int FileDiskRefusal(const std::string& folder);

// Whether `error` is the disk saying no (full, over a quota or a file size limit, read-only).
bool FileFailureIsTheDisk(int error);

}  // namespace tessel

#pragma once
// One customizer window on a theme store at a time, whatever session or bus each runs in: a write
// lock (fcntl) on "<store>.lock" beside the store, held for the window's life. The kernel lets it
// go when its holder ends, however it ends, so a customizer that was killed never keeps the store
// closed. The file itself stays: removed, a process still waiting on it and one making it anew
// would each hold a lock on a file of that name.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

namespace customizer {

class QZStoreLock {
public:
    // The lock taken, or null: then `holder` is the process that has it (0 when it cannot be told,
    // one in another process namespace) and `error` is empty; or the lock file cannot be had at
    // all, and `error` says why (`holder` 0). A lock held is waited for up to `patience`: a holder
    // just killed may take a moment to end (a write to disk finishing) and must not be named.
    static std::unique_ptr<QZStoreLock> acquire(const std::string& storePath, std::chrono::milliseconds patience,
                                                pid_t* holder, std::string* error);
    static std::string lockPathFor(const std::string& storePath) { return storePath + ".lock"; }

    ~QZStoreLock();
    QZStoreLock(const QZStoreLock&) = delete;
    QZStoreLock& operator=(const QZStoreLock&) = delete;

private:
    explicit QZStoreLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

// What a second customizer says of the store another has: one line, naming that process.
std::string QZStoreInUseReason(const std::string& storePath, pid_t holder);

}  // namespace customizer

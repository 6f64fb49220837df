/*
 * Takes a store's lock by opening "<store>.lock" and asking fcntl, without blocking, for a write
 * lock on the whole file. While another process holds it, the attempt is repeated every 50 ms
 * until `patience` runs out, and then the kernel is asked which process holds it so that
 * QZStoreInUseReason can name it. The descriptor lives in the QZStoreLock, and closing it in the
 * destructor lets the lock go.
 */
#include "Model/QZStoreLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace customizer {

// `holder` and `error` must both be non-null: both are written before anything else.
std::unique_ptr<QZStoreLock> QZStoreLock::acquire(const std::string& storePath, std::chrono::milliseconds patience,
                                                 pid_t* holder, std::string* error)
{
    *holder = 0;
    error->clear();
    const std::string path = lockPathFor(storePath);
    // Never handed to a child: the compressor outliving a killed window must not keep the lock.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) {
        *error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The steady clock is used, so a change to the wall clock neither shortens nor lengthens the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Zero l_start and l_len (from the {} initialiser) cover the whole file, however long it
        // grows.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(descriptor, F_SETLK, &whole) == 0) return std::unique_ptr<QZStoreLock>(new QZStoreLock(descriptor));
        // Interrupted by a signal: tried again at once, with no sleep.
        if (errno == EINTR) continue;
        // EAGAIN or EACCES means another process holds the lock; any other errno is a real failure
        // and reaches the error text below.
        if (errno != EAGAIN && errno != EACCES) break;
        // Who has it; the holder may have ended since the refusal, and then it is tried again.
        struct flock asked {};
        asked.l_type = F_WRLCK;
        asked.l_whence = SEEK_SET;
        if (::fcntl(descriptor, F_GETLK, &asked) != 0) break;
        // F_UNLCK here means the lock was freed between the two calls.
        if (asked.l_type == F_UNLCK) continue;
        // The holder is named only once the deadline has passed; a pid that is not positive is
        // reported as 0.
        if (std::chrono::steady_clock::now() >= deadline) {
            *holder = asked.l_pid > 0 ? asked.l_pid : 0;
            ::close(descriptor);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = path + ": " + std::strerror(errno);
    ::close(descriptor);
    return nullptr;
}

std::string QZStoreInUseReason(const std::string& storePath, pid_t holder)
{
    const std::string process = holder > 0 ? "process " + std::to_string(holder) : "a process this session cannot see";
    return "the theme store " + storePath + " is open in another customizer (" + process +
           "); use its window, or close it and start again";
}

// Closing the descriptor releases the fcntl lock, while the lock file stays.
QZStoreLock::~QZStoreLock()
{
    ::close(descriptor_);
}

}  // namespace customizer

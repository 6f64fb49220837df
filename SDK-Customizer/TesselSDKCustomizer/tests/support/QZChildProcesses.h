#pragma once
// Work run in a forked child: writers ended before their end, for real (under a file-size limit
// the kernel stops the child with SIGXFSZ at the first byte past it, or the child kills itself at
// a step), and programs run by a user without a home; the process id of a process that has ended,
// for names of what such a writer left.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace customizer::testing {

// The id of a process that ran and has been waited for: no process has it now.
pid_t QZEndedProcessId();

struct QZChildEnd {
    pid_t pid = -1;
    int signal = 0;    // the signal that ended it; 0 when it exited
    int status = 0;    // its exit status when it exited
    std::string said;  // what it wrote to the descriptor `work` is given
};

// Runs `work` in a forked child, its files limited to `fileSizeLimit` bytes when given, and waits
// for its end. `work` gets a descriptor to write what the test should read; the child exits 0
// when it returns, 124 when it throws.
QZChildEnd QZRunInChild(const std::function<void(int said)>& work, std::optional<long> fileSizeLimit = std::nullopt);

// Runs `work` as QZRunInChild does, as a user the password database does not know (uid 54321),
// with HOME and the XDG folders unset: a service's start. Nullopt where the test cannot make such
// a user (not root, or the uid has an account here).
std::optional<QZChildEnd> QZRunWithoutAHome(const std::function<void(int said)>& work);

// Writes the text whole to the descriptor (the child's answer).
void QZSay(int said, const std::string& text);

}  // namespace customizer::testing

#include "testing/display/ProgramRestChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tessel {

ProgramRestChannel::~ProgramRestChannel()
{
    close();
}

bool ProgramRestChannel::openInto(tessel_testing::ProgramSpawn& spawn)
{
    close();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd_ = ends[0];
    programEnd_ = ends[1];
    fcntl(readEnd_, F_SETFL, O_NONBLOCK);
    fcntl(programEnd_, F_SETFD, 0);  // inherited by the program
    spawn.environment.emplace_back("TESSEL_REST_FD", std::to_string(programEnd_));
    spawn.descriptorsToClose.push_back(readEnd_);
    return true;
}

void ProgramRestChannel::programStarted()
{
    if (programEnd_ >= 0) ::close(programEnd_);
    programEnd_ = -1;
}

void ProgramRestChannel::close()
{
    programStarted();
    if (readEnd_ >= 0) ::close(readEnd_);
    readEnd_ = -1;
    unread_.clear();
}

std::optional<unsigned long> ProgramRestChannel::nextRest()
{
    const auto end = std::chrono::steady_clock::now() + step_;
    for (;;) {
        if (const size_t newline = unread_.find('\n'); newline != std::string::npos) {
            unsigned long moveTime = 0;
            std::sscanf(unread_.c_str(), "idle %lu", &moveTime);
            unread_.erase(0, newline + 1);
            return moveTime;
        }
        char buffer[256];
        const ssize_t got = read(readEnd_, buffer, sizeof buffer);
        if (got > 0) {
            unread_.append(buffer, size_t(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd readable{readEnd_, POLLIN, 0};
        poll(&readable, 1, int(left.count()));
    }
}

bool ProgramRestChannel::handled(Display* display, Window window, int x, int y)
{
    const Time stamp = ++moveStamp_;
    sendPointerEvent(display, window, PointerEvent::Move, x, y, stamp);
    XSync(display, False);
    for (;;) {
        const std::optional<unsigned long> moveTime = nextRest();
        if (!moveTime) return false;
        if (*moveTime == stamp) return true;
    }
}

std::optional<WindowPixels> awaitWindowOnScreen(Display* display, pid_t program, ProgramRestChannel& rest,
                                                std::optional<Window>& window, int x, int y)
{
    // The window is made before the program first comes to rest.
    for (bool resting = rest.awaitRest(); resting;
         resting = window ? rest.handled(display, *window, x, y) : rest.awaitRest()) {
        if (!window) window = findWindowOfProcess(display, DefaultRootWindow(display), program);
        if (!window) continue;
        if (std::optional<WindowPixels> shown = grabWindowPixels(display, *window)) return shown;
    }
    return std::nullopt;
}

}  // namespace tessel

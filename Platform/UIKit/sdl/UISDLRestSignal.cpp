#include "UIKit/sdl/UISDLRestSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tessel {

UISDLRestSignal::UISDLRestSignal()
{
    const char* named = std::getenv("TESSEL_REST_FD");
    if (!named || !*named) return;
    char* end = nullptr;
    const long descriptor = std::strtol(named, &end, 10);
    if (*end != '\0' || descriptor < 0 || fcntl(int(descriptor), F_GETFD) < 0) return;
    descriptor_ = int(descriptor);
    // Programs this one starts have no business with it.
    fcntl(descriptor_, F_SETFD, FD_CLOEXEC);
}

void UISDLRestSignal::atRest(unsigned long lastMoveTime)
{
    if (descriptor_ < 0 || !busy_) return;
    busy_ = false;
    const std::string line = "idle " + std::to_string(lastMoveTime) + "\n";
    ssize_t written;
    do written = write(descriptor_, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    // A watcher that has gone hears nothing more.
    if (written < 0) descriptor_ = -1;
}

}  // namespace tessel

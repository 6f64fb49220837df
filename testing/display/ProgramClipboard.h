#pragma once
// The desktop's clipboard (X's CLIPBOARD selection) as another program uses it, for the display
// tests: owning it with a text, as a program that copied does, and reading what a program copied.

#include <X11/Xlib.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace tessel {

// Owns CLIPBOARD with `text` (UTF-8) on a connection of its own, answering requests for it as
// UTF8_STRING (or STRING, TEXT) on a thread of its own until it is destroyed.
class ClipboardOwner {
public:
    explicit ClipboardOwner(std::string text);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;
    // The server has made it the owner.
    bool owns() const { return owns_; }

private:
    void serve();

    std::string text_;
    Display* display_ = nullptr;
    Window window_ = 0;
    bool owns_ = false;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// The CLIPBOARD's text as its owner gives it (UTF8_STRING), or nullopt when nobody owns it or no
// answer comes within `seconds`.
std::optional<std::string> clipboardText(Display* display, double seconds = 5);

}  // namespace tessel

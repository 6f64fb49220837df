#pragma once
// The words a program started for a display test says each time its window comes to rest: a line
// "idle T" on the descriptor the environment's TESSEL_REST_FD names, T being the X server's time of
// the last pointer move it handled. A test awaits them rather than watch the window's pixels for a
// while.

#include "testing/ProgramSpawn.h"
#include "testing/display/ProgramWindow.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace tessel {

class ProgramRestChannel {
public:
    // `step`: how long the program may take to come to rest before it is taken for stuck.
    explicit ProgramRestChannel(std::chrono::seconds step) : step_(step) {}
    ~ProgramRestChannel();
    ProgramRestChannel(const ProgramRestChannel&) = delete;
    ProgramRestChannel& operator=(const ProgramRestChannel&) = delete;

    // A new pipe whose writing end goes to the program `spawn` starts; what an earlier program said
    // is dropped. False when no pipe could be made.
    bool openInto(tessel_testing::ProgramSpawn& spawn);
    // Once the program has been started, or has failed to start: this process's copy of the
    // writing end is closed, so that the pipe ends with the program.
    void programStarted();
    void close();

    // The program's next word that it is at rest: the X time of the last pointer move it had
    // handled then. nullopt when the program has ended or not come to rest within a step's time.
    std::optional<unsigned long> nextRest();
    // Waits for the program's next word that it is at rest: true once heard.
    bool awaitRest() { return nextRest().has_value(); }
    // Waits until the program has handled what was sent to its window so far: a pointer move to
    // (x, y), where the pointer is (which moves nothing), stamped with a time of this channel's
    // own, and the word that names it. Every event sent reaches the program in order, and it says
    // it is at rest only with none left unread, so that word follows everything sent before the
    // move. Earlier words, one decided just before the last events came among them, name earlier
    // moves and are passed over.
    bool handled(Display* display, Window window, int x, int y);

private:
    std::chrono::seconds step_;
    int readEnd_ = -1;
    int programEnd_ = -1;
    std::string unread_;  // read from the pipe, not yet taken as a word
    Time moveStamp_ = 0;  // the time of the last move handled() sent
};

// Waits, each time the program comes to rest, until the window of the process `program` is found
// and X has the whole of it on the screen: its pixels then. `window` holds the window once found,
// on the screen or not; nullopt when the program ended or stopped coming to rest first. Once the
// window is there, each rest is awaited with handled(), the move going to (x, y).
std::optional<WindowPixels> awaitWindowOnScreen(Display* display, pid_t program, ProgramRestChannel& rest,
                                                std::optional<Window>& window, int x, int y);

}  // namespace tessel

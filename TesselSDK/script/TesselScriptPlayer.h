#pragma once
// The script player: plays a script (one command per line, read by parseScriptLine,
// TesselEditorScriptLine.h) on a window presenting the editor's root screen, as a person would
// (touches on the virtual clock), until the edit has ended (Done or Cancel) or the lines run out.
//
// type types TEXT (the rest of the line, literally: UTF-8, no quotes or escapes) into the focused
// key input as the keyboard would, one key a frame; key presses Return or Backspace. Both fail
// the line when no key input is focused; type also for an empty TEXT or ill-formed UTF-8.
//
// tap LABEL and expect LABEL need the view reachable: the middle of its visible part hit-tests to
// it or a view inside it (to a view it lies in, for a view that takes no touches itself, such as
// a cell's label). A view covered there fails the line: a tap would reach the other view.
//
// expect changed checks that the last gesture (tap, drag or press) took: the photo's view (the
// canvas, with what a tool lays over it) must differ from what it was just before the gesture,
// else the line fails naming the gesture's line. What is still animating in either picture (a
// blinking cursor, a bar sliding), and what was shown for a moment and has gone since (a panel
// naming the slider), is left out, so movement alone never passes it.
//
// Lines starting with # and blank lines are skipped. Every command but wait is followed by
// settling the queues without moving the clock; wait moves it in 1/60 s steps, settling after each.
// Settling waits for the work the script started (a pack's download it asked for), never for the
// content update the editor starts as it opens: that runs behind the script and its packs show when
// they arrive. wait update waits for it (and the message update, and their downloads) without
// moving the clock.
// The host calls useVirtualClock() before it opens the editor, so that what the editor starts as
// it opens (its entrance, a message card coming in) runs on the clock the waits move. Main thread
// only.

#include "TesselEditorScriptLine.h"
#include "TesselScriptCanvasFrame.h"

#include "UIKit/UIWindow.h"
#include "UIKit/testing/UITestDriver.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

namespace tessel_editor {

struct ScriptResult {
    enum class Status { Finished, Cancelled, Ended, Failed };
    Status status = Status::Ended;
    int line = 0;         // the failing line (from 1)
    std::string message;  // why it failed
};

// Where the edit stands, as the host's delegate has heard it.
enum class EditState { Editing, Finished, Cancelled };

std::vector<std::string> splitLines(const std::string& text);

class ScriptPlayer {
public:
    // Screenshots of the window are written as DIR/NAME.png, DIR made when missing; a DIR that is
    // no folder and cannot be made one fails the line with the reason. Without a folder a
    // screenshot line is skipped: nothing is written where the person did not ask.
    ScriptPlayer(std::shared_ptr<UIWindow> window, std::function<EditState()> editState,
                 std::optional<std::string> screenshotDirectory);

    // Called once, at the first screenshot line skipped for want of a folder: the host says so.
    void setScreenshotSkippedHandler(std::function<void()> handler) { screenshotSkipped_ = std::move(handler); }

    // Runs the lines until the edit has ended (later lines are not run), the end, or the first line
    // that fails.
    ScriptResult run(const std::vector<std::string>& lines);

    // Runs the main queue until every block queued on the GPU and CPU queues so far has run and the
    // main queue has nothing left, however long that work takes; the clock does not move. It also
    // waits, in real time and at most 90 s, until no pack's archive is downloading (only a person
    // starts one): false when that work did not finish.
    static bool settle();
    // The same, waiting instead until no content or message update runs and nothing downloads.
    static bool waitForUpdate();

    // From now on the process's clock is the virtual one the script's waits move.
    static void useVirtualClock();

private:
    // Empty on success, else why the line failed.
    std::string runLine(const ScriptLine& line);
    // Before a gesture: the canvas as it was, for the script's `expect changed` lines.
    void noteGesture();
    std::string expectChanged();

    std::shared_ptr<UIWindow> window_;
    std::function<EditState()> editState_;
    std::optional<std::string> screenshotDirectory_;
    std::function<void()> screenshotSkipped_;
    bool screenshotSkipTold_ = false;
    UITestDriver driver_;
    bool comparesGestures_ = false;  // the script has `expect changed` lines
    int line_ = 0;                   // the line running (from 1)
    int gestureLine_ = 0;            // the last gesture's line; 0 before any
    CanvasFrame beforeGesture_;
};

}  // namespace tessel_editor

}  // namespace tessel

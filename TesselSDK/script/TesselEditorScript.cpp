/*
 * Runs a tessel_editor script against the editor host: each raw line is parsed, then acted out
 * through a UITestDriver on the virtual clock, with the queues settled after each step. run stops
 * at the first failing line and reports its number and message, or stops as soon as the host
 * reports Done or Cancel. runLine does one command and returns an empty string on success.
 */
#include "TesselEditorScript.h"

#include "TesselEditorOutputs.h"

#include "Dispatch/DispatchClock.h"
#include "UIKit/testing/UITestReach.h"
#include "UIKit/UIKeyboard.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tessel_editor {

const char* const kDefaultScript = "# The editor once it has opened (its fade-in done), then Done.\n"
                                   "wait 0.5\n"
                                   "screenshot editor\n"
                                   "tap Done\n";
const char* const kDefaultScriptWithoutScreenshots = "# The editor once it has opened (its fade-in done), then Done.\n"
                                                   "wait 0.5\n"
                                                   "tap Done\n";

namespace {

// Reported whenever EditorHost::settle returns false, for the line that was running at the time.
constexpr const char* kNetworkUnfinished = "network work did not finish";

std::string coveredMessage(const std::string& label)
{
    return label + " is covered (its middle reaches another view)";
}

}  // namespace

// getline drops each '\n' but keeps a '\r', which the parser then removes; a last line without a
// newline is still read, and empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

ScriptRunner::ScriptRunner(EditorHost& host, std::optional<std::string> screenshotDirectory)
    : host_(host), screenshotDirectory_(std::move(screenshotDirectory))
{
}

ScriptResult ScriptRunner::run(const std::vector<std::string>& lines)
{
    // Work the editor started on opening (a content update) belongs to the first line.
    bool settled = EditorHost::settle();
    ScriptResult result;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const ScriptLine line = parseScriptLine(lines[index]);
        if (line.kind == ScriptLine::Kind::Skip && line.error.empty()) continue;
        // A failed settle on opening is charged to the first line that is not skipped; a malformed
        // line fails without being acted out.
        const std::string failure = !settled ? kNetworkUnfinished : !line.error.empty() ? line.error : runLine(line);
        // Cleared after that line, so later lines fail only on their own settles.
        settled = true;
        if (!failure.empty()) {
            result.status = ScriptResult::Status::Failed;
            // Skipped lines are counted too, so the number matches the line in the file.
            result.line = int(index + 1);
            result.message = failure;
            return result;
        }
        // Checked after every successful line, so nothing after Done or Cancel runs.
        if (host_.outcome() == EditorHost::Outcome::Finished) {
            result.status = ScriptResult::Status::Finished;
            return result;
        }
        if (host_.outcome() == EditorHost::Outcome::Cancelled) {
            result.status = ScriptResult::Status::Cancelled;
            return result;
        }
    }
    // Reaching the end keeps the default status, Ended.
    return result;
}

std::string ScriptRunner::runLine(const ScriptLine& line)
{
    using Kind = ScriptLine::Kind;
    switch (line.kind) {
    case Kind::Wait: {
        // The clock moves a frame at a time and settles after each step, with the last step only
        // the remainder: at 60 frames a second, wait 0.02 advances 1/60 s and then about 0.0033 s.
        // The 1e-9 slack stops rounding from adding a near-empty extra step.
        constexpr double frame = 1.0 / DispatchClock::framesPerSecond;
        for (double waited = 0; waited + 1e-9 < line.seconds; waited += frame) {
            driver_.advance(std::min(frame, line.seconds - waited));
            if (!EditorHost::settle()) return kNetworkUnfinished;
        }
        // Returns before the common settle below, since it has already settled after each step.
        return "";
    }
    case Kind::TapPoint: driver_.tap(line.from); break;
    case Kind::TapLabel: {
        const std::shared_ptr<UIView> view = UITestDriver::visibleViewWithLabel(line.text);
        if (!view) return "no visible view labelled \"" + line.text + "\"";
        // Reachability is checked at the same point the tap then uses.
        if (!UITestIsReachable(*view)) return coveredMessage(line.text);
        driver_.tap(UITestReachablePoint(*view));
        break;
    }
    case Kind::Drag: driver_.drag({line.from, line.to}, line.seconds); break;
    case Kind::Press: driver_.press(line.from, line.seconds); break;
    case Kind::Screenshot: {
        if (!screenshotDirectory_) return "screenshot needs --screenshots DIR";
        // Settles first, so the picture shows the editor after its pending work.
        if (!EditorHost::settle()) return kNetworkUnfinished;
        // The folder is made on first use, as a person naming it on the command line expects.
        std::error_code folderError;
        // The error is not checked; a folder that cannot be made shows up as writeSnapshot
        // failing.
        std::filesystem::create_directories(*screenshotDirectory_, folderError);
        const std::string path = screenshotPath(*screenshotDirectory_, line.text);
        if (!UITestDriver::writeSnapshot(*host_.window(), path)) return "cannot write " + path;
        break;
    }
    case Kind::Expect: {
        if (!EditorHost::settle()) return kNetworkUnfinished;
        const std::shared_ptr<UIView> view = UITestDriver::visibleViewWithLabel(line.text);
        if (!view) return "expected a visible view labelled \"" + line.text + "\"";
        if (!UITestIsReachable(*view)) return coveredMessage(line.text);
        break;
    }
    case Kind::Type:
        // Checked first, so a missing focus gets its own message, apart from focus lost partway
        // through typing.
        if (!UIKeyboard::sharedKeyboard()->keyResponder())
            return "type: nothing takes typing (no key input is focused)";
        if (!driver_.typeText(line.text)) return "type: the focused key input went away while typing";
        break;
    case Kind::Key:
        // The parser allows only "return" or "backspace", so any other text here means backspace.
        if (!(line.text == "return" ? driver_.pressReturn() : driver_.pressBackspace()))
            return "key: nothing takes typing (no key input is focused)";
        break;
    case Kind::Skip: return "";
    }
    // Every command that acts on the editor settles afterwards without moving the clock.
    if (!EditorHost::settle()) return kNetworkUnfinished;
    return "";
}

}  // namespace tessel_editor

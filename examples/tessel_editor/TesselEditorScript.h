#pragma once
// tessel_editor's scripts, played by the script player (TesselSDK/script/TesselScriptPlayer.h) on
// the host's window until the host's delegate has heard Done or Cancel.

#include "TesselEditorHost.h"

#include "TesselSDK/script/TesselScriptPlayer.h"

#include <optional>
#include <string>

namespace tessel {

namespace tessel_editor {

// Open the editor, a screenshot, Done; without a screenshot folder, no screenshot.
extern const char* const kDefaultScript;
extern const char* const kDefaultScriptWithoutScreenshots;

// Why the built-in script cannot end an edit opened so (a quick-launched screen with no way to
// Done), for a command line to refuse before anything opens; nullopt when it can.
std::optional<std::string> builtInScriptRefusal(const QuickLaunch& launch);

// The built-in script for the editor as it opened: kDefaultScript's steps, with the way back to the
// home screen's Done from a pack's page, and past the text tool's keyboard. The screenshot only
// with a folder for it.
std::string builtInScript(const QZSDKViewController& editor, bool screenshots);

class ScriptRunner : public ScriptPlayer {
public:
    ScriptRunner(EditorHost& host, std::optional<std::string> screenshotDirectory)
        : ScriptPlayer(
              host.window(), [&host] { return editState(host); }, std::move(screenshotDirectory))
    {
    }

private:
    static EditState editState(const EditorHost& host)
    {
        switch (host.outcome()) {
        case EditorHost::Outcome::Finished: return EditState::Finished;
        case EditorHost::Outcome::Cancelled: return EditState::Cancelled;
        case EditorHost::Outcome::Editing: break;
        }
        return EditState::Editing;
    }
};

}  // namespace tessel_editor

}  // namespace tessel

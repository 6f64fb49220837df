#include "TesselEditorScript.h"

namespace tessel {

namespace tessel_editor {

const char* const kDefaultScript = "# The editor once it has opened (its fade-in done), then Done.\n"
                                   "wait 0.5\n"
                                   "screenshot editor\n"
                                   "tap Done\n";
const char* const kDefaultScriptWithoutScreenshots = "# The editor once it has opened (its fade-in done), then Done.\n"
                                                     "wait 0.5\n"
                                                     "tap Done\n";

std::optional<std::string> builtInScriptRefusal(const QuickLaunch& launch)
{
    if (launch.tool == "stickers")
        return "--tool stickers needs --script FILE: its screen has no Done until a sticker is placed, so the "
               "built-in script cannot end the edit";
    return std::nullopt;
}

std::string builtInScript(const QZSDKViewController& editor, bool screenshots)
{
    std::string script = "# The editor once it has opened (its fade-in done), then the way out of the screen it\n"
                         "# opened on, then Done.\n"
                         "wait 0.5\n";
    if (screenshots) script += "screenshot editor\n";
    if (editor.quickLaunchContentPack()) {
        // A pack's page over its tool: closed, the tool's back button returns to the home screen.
        script += "tap Close\n"
                  "wait 0.5\n"
                  "tap Editor\n"
                  "wait 0.5\n";
    } else if (editor.quickLaunchKey() == "text") {
        // The text tool opens with the keyboard up, whose own Done is the one a tap finds first: it
        // puts the keyboard away, and the bar's Done finishes.
        script += "tap Done\n"
                  "wait 0.5\n";
    }
    return script + "tap Done\n";
}

}  // namespace tessel_editor

}  // namespace tessel

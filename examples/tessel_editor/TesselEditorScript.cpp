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

}  // namespace tessel_editor

}  // namespace tessel

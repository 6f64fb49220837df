#include "GTK/QZStoreInUse.h"

#include "GTK/QZGtkDialogs.h"
#include "Model/QZStoreLock.h"
#include "Render/NSLog.h"

namespace customizer {

void QZShowStoreInUse(Gtk::Application& application, const std::string& storePath, pid_t holder)
{
    std::string reason = QZStoreInUseReason(storePath, holder);
    NSLogWarning("%s", reason.c_str());
    reason[0] = 'T';
    // The alert is no window of the application's: held, it keeps the program running until it
    // is closed.
    application.hold();
    QZGtkDialogs(nullptr).showAlert(kQZStoreInUseTitle, reason + ".", [&application] { application.release(); });
}

}  // namespace customizer

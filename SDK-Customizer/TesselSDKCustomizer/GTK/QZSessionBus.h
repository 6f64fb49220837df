#pragma once
// The session bus, which the window uses to stay one per session and GTK's accessibility to reach
// assistive tools. Where none can be reached (a virtual display started alone, a service), the
// window works all the same, without either.

namespace customizer {

// Asks GTK for no accessibility bridge when no session bus answers and the person named none
// (GTK_A11Y unset): the bridge has nothing to talk to there and would only warn on stderr. Call
// before GTK is initialised.
void QZQuietenMissingSessionBus();

}  // namespace customizer

#pragma once

namespace tessel {
// Tells whoever started the program when its window has come to rest: a line "idle T" on the
// descriptor that the environment's TESSEL_REST_FD names, each time the host is about to wait with
// no event pending and no frame due (nothing to composite, no animation running) and the
// application's settled check agrees (UISDLHost::setSettledCheck), having handled
// or drawn something since the last line. T is the X server's time carried by the last pointer
// move the window handled (0 before any, and off X): a watcher that sends a move with a time of
// its own choosing knows which word follows it, and so everything it sent before, where a word
// decided just before those events came could otherwise be read late as their answer. Tests of
// the window await it rather than watch its pixels for a while. Without the variable nothing is
// written.

class UISDLRestSignal {
public:
    UISDLRestSignal();
    UISDLRestSignal(const UISDLRestSignal&) = delete;
    UISDLRestSignal& operator=(const UISDLRestSignal&) = delete;

    // Something was handled or drawn.
    void busy() { busy_ = true; }
    // Nothing is pending or due: a line, once per stretch of rest, naming the last move's time.
    void atRest(unsigned long lastMoveTime);

private:
    int descriptor_ = -1;
    bool busy_ = true;
};

}  // namespace tessel

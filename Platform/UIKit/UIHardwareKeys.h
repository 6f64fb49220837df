#pragma once

namespace tessel {
// A hardware keyboard's Escape and Return where no text takes them, as on the tablet: Escape ends
// the focused typing (the keyboard goes), else answers the visible alert as its cancel button does,
// else the front-most view that has a way out (UIView::accessibilityPerformEscape: a panel, a
// question), else presses the left button of the frontmost navigation bar (a screen's way back or
// Cancel); Return answers the visible alert with its default button (its one button, else the
// first that is not the cancel button), else the front-most view that has a default answer. A
// button is pressed only where a tap would reach it: never under a panel or a dimming. Each
// answers whether the key did anything. Main thread only.
class UIWindow;

bool UIHardwareKeyEscape(UIWindow& window);
bool UIHardwareKeyReturn(UIWindow& window);

}  // namespace tessel

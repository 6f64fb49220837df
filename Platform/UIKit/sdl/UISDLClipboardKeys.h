#pragma once
// The desktop's clipboard keys in a focused text view: Ctrl+A selects all; Ctrl+C and Ctrl+Insert
// copy the selection to the desktop's clipboard; Ctrl+X and Shift+Delete cut it; Ctrl+V and
// Shift+Insert paste the clipboard's text over it, as one typed piece (so the view's own rules on
// length and layout apply to it as to typing). Through SDL's clipboard, which is X's CLIPBOARD.
// The letter keys go by the layout's letter where it is a Latin one, else by the key's place on
// the keyboard (a Russian or Greek layout's A and C), as desktop toolkits take shortcuts.

#include <SDL.h>

namespace tessel {

// Handles the key when it is one of these and a text view is first responder of the key window;
// answers whether it did (then nothing else must take the key).
bool UISDLHandleClipboardKey(const SDL_Keysym& key);

}  // namespace tessel

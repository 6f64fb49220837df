#include "UIKit/sdl/UISDLClipboardKeys.h"

#include "Foundation/NSString.h"
#include "Foundation/NSStringUTF16.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextView.h"

#include <string>

namespace tessel {

namespace {

enum class ClipboardKey { None, SelectAll, Copy, Cut, Paste };

// The key as a shortcut sees it: the letter the layout gives it where that is a Latin one (a
// Dvorak C copies), else the key's place on the keyboard (Ctrl and the key where a US keyboard has
// C copy under a Russian or a Greek layout, whose letters there are "с" and "ψ").
SDL_Keycode shortcutKeyOf(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return key.sym;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return SDLK_a + (key.scancode - SDL_SCANCODE_A);
    if (key.scancode == SDL_SCANCODE_INSERT) return SDLK_INSERT;
    if (key.scancode == SDL_SCANCODE_DELETE) return SDLK_DELETE;
    return key.sym;
}

ClipboardKey clipboardKeyOf(const SDL_Keysym& key)
{
    const bool ctrl = (key.mod & KMOD_CTRL) != 0, shift = (key.mod & KMOD_SHIFT) != 0;
    const SDL_Keycode shortcut = shortcutKeyOf(key);
    if (ctrl && !shift) {
        switch (shortcut) {
        case SDLK_a: return ClipboardKey::SelectAll;
        case SDLK_c:
        case SDLK_INSERT: return ClipboardKey::Copy;
        case SDLK_x: return ClipboardKey::Cut;
        case SDLK_v: return ClipboardKey::Paste;
        default: return ClipboardKey::None;
        }
    }
    if (shift && !ctrl && shortcut == SDLK_DELETE) return ClipboardKey::Cut;
    if (shift && !ctrl && shortcut == SDLK_INSERT) return ClipboardKey::Paste;
    return ClipboardKey::None;
}

// Line ends as the clipboard's owner wrote them (CR LF, CR), as line feeds.
std::string withLineFeeds(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') {
            out += '\n';
            if (p[1] == '\n') ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

bool UISDLHandleClipboardKey(const SDL_Keysym& key)
{
    const ClipboardKey what = clipboardKeyOf(key);
    if (what == ClipboardKey::None) return false;
    auto* view = dynamic_cast<UITextView*>(UIKeyboard::sharedKeyboard()->keyResponder().get());
    if (!view) return false;
    const NSRange selected = view->selectedRange();
    switch (what) {
    case ClipboardKey::SelectAll: view->setSelectedRange(NSMakeRange(0, NSStringUTF16Length(view->text()))); break;
    case ClipboardKey::Copy:
    case ClipboardKey::Cut:
        if (selected.length == 0) break;
        SDL_SetClipboardText(NSStringSubstringWithUTF16Range(view->text(), selected).c_str());
        if (what == ClipboardKey::Cut) view->deleteBackward();
        break;
    case ClipboardKey::Paste:
        if (char* text = SDL_GetClipboardText()) {
            const std::string pasted = withLineFeeds(text);
            SDL_free(text);
            if (!pasted.empty() && NSStringIsValidUTF8(pasted)) view->insertText(pasted);
        }
        break;
    case ClipboardKey::None: break;
    }
    return true;
}

}  // namespace tessel

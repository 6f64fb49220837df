#pragma once
// What a responder that takes typing answers: the keyboard sends it each key while it is first
// responder. Text counts as UTF-8 here; no marked (composing) text.

#include <string>

namespace tessel {

// A hardware keyboard's editing keys: the caret by a composed character (Left, Right), to the start
// or end of its line (Home, End), to the line above or below (Up, Down); Delete removes forward.
enum class UIKeyInputEditingKey { Left, Right, Home, End, Up, Down, DeleteForward };

class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    virtual bool hasText() const = 0;
    // One key's text: a composed character, or "\n" for Return.
    virtual void insertText(const std::string& text) = 0;
    // Backspace.
    virtual void deleteBackward() = 0;
    // With Shift held, a move extends the selection. A key input without a caret ignores them.
    virtual void pressEditingKey(UIKeyInputEditingKey /*key*/, bool /*extendSelection*/) {}
};

}  // namespace tessel

#pragma once

#include <cstddef>
#include <string_view>

#include "platform/graphics/Rect.h"

namespace qw::platform {

// What an input method talks to: the focused text field or text view. The desktop host
// finds it as the key window's first responder (dynamic_cast) and forwards its input
// method's preedit and commits; keys the input method keeps never reach the view. All
// calls come on the main thread.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // Shows the preedit in place of the selection, underlined, with the caret `cursor`
    // bytes into it. An empty preedit ends the composition and leaves the text as it was.
    virtual void setMarkedText(std::string_view preedit, size_t cursor) = 0;
    virtual bool hasMarkedText() const = 0;
    // Ends the composition by inserting `text` in its place, as typed (one change that
    // undo takes back, announced like typing).
    virtual void commitText(std::string_view text) = 0;
    // Keeps the preedit as typed text (focus leaving in mid-composition does this).
    virtual void unmarkText() = 0;
    // Where the caret is, in the window's coordinates, to place the candidate list.
    virtual Rect caretRectInWindow() const = 0;
};

} // namespace qw::platform

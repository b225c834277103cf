#pragma once

#include "platform/controls/TextEditor.h"
#include "platform/views/Event.h"

namespace qw::platform {

class TextLayout;

// What a key press does to an editor: typing, deleting and moving or extending the
// selection (Shift) by characters, words (Option, Control or Command with the left and
// right arrows), lines (up and down arrows, Home and End, through the layout) and the
// whole text (Command with the up and down arrows). Answers whether the key was used;
// keys it does not use (Tab, Escape, Return unless asked, the other Command shortcuts)
// go on along the responder chain.
struct TextEditing {
    enum class Result { Unused, Used, Changed };
    struct Options {
        bool editable = true;
        bool returnInsertsNewline = false;
        bool tabInsertsTab = false;
    };
    static Result handleKey(TextEditor& editor, const Event& event, Options options, const TextLayout& layout);
};

// Key codes of the navigation keys beyond the ones the program names.
namespace KeyCode {
inline constexpr std::uint16_t KeypadEnter = 76;
inline constexpr std::uint16_t Home = 115;
inline constexpr std::uint16_t PageUp = 116;
inline constexpr std::uint16_t ForwardDelete = 117;
inline constexpr std::uint16_t End = 119;
inline constexpr std::uint16_t PageDown = 121;
} // namespace KeyCode

} // namespace qw::platform

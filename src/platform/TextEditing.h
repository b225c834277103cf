#pragma once

#include "platform/Event.h"
#include "platform/TextEditor.h"

namespace qw::platform {

// What a key press does to an editor: typing, deleting and moving the caret. Answers
// whether the key was used; keys it does not use (Tab, Escape, Return unless asked,
// Command shortcuts) go on along the responder chain.
struct TextEditing {
    enum class Result { Unused, Used, Changed };
    static Result handleKey(TextEditor& editor, const Event& event, bool editable, bool returnInsertsNewline,
                            bool tabInsertsTab);
};

} // namespace qw::platform

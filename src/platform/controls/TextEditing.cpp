/*
 * Turns one key press into TextEditor calls. Navigation keys are tried first and move or extend
 * the selection, and Command or Control chords are then left unused. Editing keys and typed
 * characters change the text only if editable. Changed is returned only when the editor reports a
 * change; a key handled with no effect is Used.
 */
#include "platform/controls/TextEditing.h"

#include "platform/graphics/TextLayout.h"

namespace qw::platform {

namespace {
// Moves the caret by a key of navigation; false for any other key.
bool navigate(TextEditor& editor, std::uint16_t key, std::uint32_t flags, const TextLayout& layout)
{
    const bool extend = flags & Event::Shift;
    // Any of Option, Control or Command moves left and right by words; Command also sends up and
    // down to the ends of the text.
    const bool byWord = flags & (Event::Option | Event::Control | Event::Command);
    const bool command = flags & Event::Command;
    const size_t caret = editor.caret();
    switch (key) {
    case KeyCode::LeftArrow: byWord ? editor.moveWordLeft(extend) : editor.moveLeft(extend); return true;
    case KeyCode::RightArrow: byWord ? editor.moveWordRight(extend) : editor.moveRight(extend); return true;
    // Without Command, the caret's x is passed to the layout so vertical moves keep their column.
    case KeyCode::UpArrow:
        if (command)
            editor.moveTo(0, extend);
        else
            editor.moveTo(layout.indexOnAdjacentLine(caret, -1, layout.caretRect(caret).minX()), extend);
        return true;
    case KeyCode::DownArrow:
        if (command)
            editor.moveTo(editor.text().size(), extend);
        else
            editor.moveTo(layout.indexOnAdjacentLine(caret, 1, layout.caretRect(caret).minX()), extend);
        return true;
    case KeyCode::Home: editor.moveTo(layout.lineStartOf(caret), extend); return true;
    case KeyCode::End: editor.moveTo(layout.lineEndOf(caret), extend); return true;
    default: return false;
    }
}
} // namespace

TextEditing::Result TextEditing::handleKey(TextEditor& editor, const Event& event, Options options, const TextLayout& layout)
{
    const std::uint32_t flags = event.modifierFlags() & Event::DeviceIndependentMask;
    if (navigate(editor, event.keyCode(), flags, layout))
        return Result::Used;
    // Navigation is checked first, so Command arrows still move the caret while other shortcuts
    // pass on.
    if (flags & (Event::Command | Event::Control))
        return Result::Unused;
    auto changed = [](bool c) { return c ? Result::Changed : Result::Used; };
    const bool editable = options.editable;
    switch (event.keyCode()) {
    case KeyCode::Delete: return editable ? changed(editor.deleteBackward()) : Result::Unused;
    case KeyCode::ForwardDelete: return editable ? changed(editor.deleteForward()) : Result::Unused;
    case KeyCode::Escape: return Result::Unused;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        if (!options.returnInsertsNewline || !editable)
            return Result::Unused;
        return changed(editor.insertText("\n"));
    case KeyCode::Tab:
        // Shift-Tab is left unused even when tabs are inserted.
        if (!options.tabInsertsTab || !editable || (flags & Event::Shift))
            return Result::Unused;
        return changed(editor.insertText("\t"));
    default: break;
    }
    const std::string& chars = event.characters();
    if (!editable || chars.empty())
        return Result::Unused;
    // Control characters and the private-use range of function keys are not text.
    unsigned char first = static_cast<unsigned char>(chars[0]);
    if (first < 0x20 || first == 0x7f || (chars.size() == 3 && first == 0xef && static_cast<unsigned char>(chars[1]) >= 0x9c))
        return Result::Unused;
    return changed(editor.insertText(chars));
}

} // namespace qw::platform

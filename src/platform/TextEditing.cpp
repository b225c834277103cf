/*
 * Maps one key event to an editor operation and reports Unused, Used or Changed.
 */
#include "platform/TextEditing.h"

namespace qw::platform {

TextEditing::Result TextEditing::handleKey(TextEditor& editor, const Event& event, bool editable, bool returnInsertsNewline,
                                           bool tabInsertsTab)
{
    const std::uint32_t flags = event.modifierFlags() & Event::DeviceIndependentMask;
    // Only the device-independent bits are tested, so Command and Control keys are left to
    // shortcuts and menus.
    if (flags & (Event::Command | Event::Control))
        return Result::Unused;
    // An editor call that changes nothing, such as a delete at the start, still counts as Used, so
    // the key is not passed on.
    auto changed = [](bool c) { return c ? Result::Changed : Result::Used; };
    switch (event.keyCode()) {
    // The arrows move the caret even when the text is not editable.
    case KeyCode::LeftArrow: editor.moveLeft(); return Result::Used;
    case KeyCode::RightArrow: editor.moveRight(); return Result::Used;
    case KeyCode::Delete: return editable ? changed(editor.deleteBackward()) : Result::Unused;
    case 117: return editable ? changed(editor.deleteForward()) : Result::Unused; // forward delete
    case KeyCode::Escape: return Result::Unused;
    case KeyCode::Return:
    case 76: // keypad Enter
        // Return inserts only when both flags allow it; otherwise it goes on along the responder
        // chain.
        if (!returnInsertsNewline || !editable)
            return Result::Unused;
        return changed(editor.insertText("\n"));
    case KeyCode::Tab:
        // Shift-Tab is never inserted and goes on along the chain.
        if (!tabInsertsTab || !editable || (flags & Event::Shift))
            return Result::Unused;
        return changed(editor.insertText("\t"));
    default: break;
    }
    const std::string& chars = event.characters();
    // Any other key inserts its characters, but only when editable and only when the event carries
    // characters.
    if (!editable || chars.empty())
        return Result::Unused;
    // Control characters and the private-use range of function keys are not text.
    unsigned char first = static_cast<unsigned char>(chars[0]);
    if (first < 0x20 || first == 0x7f || (chars.size() == 3 && first == 0xef && static_cast<unsigned char>(chars[1]) >= 0x9c))
        return Result::Unused;
    return changed(editor.insertText(chars));
}

} // namespace qw::platform

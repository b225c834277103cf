/*
 * Holds UTF-8 text as bytes, with the selection as a byte offset m_start and a byte length
 * m_length. Boundary helpers step over continuation bytes so the caret and the selection never
 * split a character. Every edit goes through replaceSelection, which first snapshots the text and
 * selection onto the undo stack. A run of consecutive typing shares one snapshot until select,
 * undo or redo ends the run.
 */
#include "platform/TextEditor.h"

#include <algorithm>

#include "platform/Pasteboard.h"

namespace qw::platform {

namespace {
// UTF-8 continuation bytes have the top bits 10.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

// For "aé" (bytes a, C3, A9), a start of 3 steps to 2, a continuation byte, and then to 1.
size_t TextEditor::previousBoundary(size_t i) const
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && isContinuation(m_text[i]))
        --i;
    return i;
}

// For "aé", a start of 1 steps to 2, a continuation byte, and on to 3.
size_t TextEditor::nextBoundary(size_t i) const
{
    if (i >= m_text.size())
        return m_text.size();
    ++i;
    while (i < m_text.size() && isContinuation(m_text[i]))
        ++i;
    return i;
}

// The caret goes to the end and the history is cleared, so replaced text cannot be restored by
// undo.
void TextEditor::setText(std::string text)
{
    m_text = std::move(text);
    m_start = m_text.size();
    m_length = 0;
    m_undo.clear();
    m_redo.clear();
    m_typing = false;
}

// With 5 bytes, select(3, 10) gives end = min(5, 3 + 5) = 5 and length 2. The start then moves
// back and the end forward to whole characters. A start equal to the size is left as is.
void TextEditor::select(size_t start, size_t length)
{
    start = std::min(start, m_text.size());
    size_t end = std::min(m_text.size(), start + std::min(length, m_text.size()));
    while (start > 0 && start < m_text.size() && isContinuation(m_text[start]))
        --start;
    while (end < m_text.size() && isContinuation(m_text[end]))
        ++end;
    m_start = start;
    m_length = end - start;
    m_typing = false;
}

// Any new edit clears redo. Setting m_typing lets the next keystroke join this step.
void TextEditor::remember(bool typing)
{
    // A run of typing is one step: only its first keystroke is remembered.
    if (!(typing && m_typing))
        m_undo.push_back({m_text, m_start, m_length});
    m_redo.clear();
    m_typing = typing;
}

bool TextEditor::replaceSelection(std::string_view with, bool typing)
{
    // Deleting an empty selection with nothing to insert is a no-op and leaves no undo step.
    if (m_length == 0 && with.empty())
        return false;
    remember(typing);
    m_text.replace(m_start, m_length, with);
    // The caret lands just after the inserted bytes.
    m_start += with.size();
    m_length = 0;
    return true;
}

bool TextEditor::insertText(std::string_view text) { return replaceSelection(text, true); }

bool TextEditor::deleteBackward()
{
    // An empty selection first widens over the previous whole character, and that character is
    // then replaced with nothing.
    if (m_length == 0) {
        if (m_start == 0)
            return false;
        size_t from = previousBoundary(m_start);
        m_length = m_start - from;
        m_start = from;
    }
    return replaceSelection({}, false);
}

bool TextEditor::deleteForward()
{
    if (m_length == 0) {
        if (m_start >= m_text.size())
            return false;
        // Widens over the next whole character, however many bytes it has.
        m_length = nextBoundary(m_start) - m_start;
    }
    return replaceSelection({}, false);
}

bool TextEditor::copy(Pasteboard& board) const
{
    if (m_length == 0)
        return false;
    board.setString(selectedText());
    return true;
}

// Cuts only when copy put a non-empty selection on the board.
bool TextEditor::cut(Pasteboard& board)
{
    if (!copy(board))
        return false;
    return replaceSelection({}, false);
}

// The paste is recorded as a step of its own, not as part of a typing run.
bool TextEditor::paste(const Pasteboard& board)
{
    auto text = board.string();
    if (!text)
        return false;
    return replaceSelection(*text, false);
}

bool TextEditor::undo()
{
    if (m_undo.empty())
        return false;
    // The current state goes onto redo before the snapshot is restored, so redo can return to it.
    m_redo.push_back({m_text, m_start, m_length});
    State s = std::move(m_undo.back());
    m_undo.pop_back();
    m_text = std::move(s.text);
    m_start = s.start;
    m_length = s.length;
    m_typing = false;
    return true;
}

bool TextEditor::redo()
{
    if (m_redo.empty())
        return false;
    m_undo.push_back({m_text, m_start, m_length});
    State s = std::move(m_redo.back());
    m_redo.pop_back();
    m_text = std::move(s.text);
    m_start = s.start;
    m_length = s.length;
    m_typing = false;
    return true;
}

void TextEditor::moveLeft()
{
    // A selection collapses to its start; otherwise the caret steps back one character.
    size_t to = m_length ? m_start : previousBoundary(m_start);
    select(to, 0);
}

void TextEditor::moveRight()
{
    size_t to = m_length ? m_start + m_length : nextBoundary(m_start);
    select(to, 0);
}

} // namespace qw::platform

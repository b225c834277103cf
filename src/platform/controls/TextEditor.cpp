/*
 * Edits a UTF-8 string with a selection as byte start and length, an anchor for extending, undo
 * and redo stacks of whole-text snapshots, and an input-method composition. Indices are kept on
 * code-point boundaries by stepping over continuation bytes, so no edit splits a character. Text
 * changes go through replaceSelection, which takes a snapshot first; a composition instead
 * rewrites its saved base until it is cancelled or committed.
 */
#include "platform/controls/TextEditor.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/foundation/Pasteboard.h"

namespace qw::platform {

namespace {
// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

size_t TextEditor::previousBoundary(size_t i) const
{
    if (i == 0)
        return 0;
    --i;
    // Example: in "aé" (bytes 61 C3 A9), previousBoundary(3) steps to 2, then over the
    // continuation byte to 1.
    while (i > 0 && isContinuation(m_text[i]))
        --i;
    return i;
}

size_t TextEditor::nextBoundary(size_t i) const
{
    if (i >= m_text.size())
        return m_text.size();
    ++i;
    while (i < m_text.size() && isContinuation(m_text[i]))
        ++i;
    return i;
}

void TextEditor::setText(std::string text)
{
    m_composition.reset();
    m_text = std::move(text);
    // New text puts the caret at the end and drops undo history and any composition.
    m_start = m_text.size();
    m_length = 0;
    m_anchor = m_start;
    m_undo.clear();
    m_redo.clear();
    m_typing = false;
}

void TextEditor::select(size_t start, size_t length)
{
    start = std::min(start, m_text.size());
    // Out-of-range values are clamped, and the ends are widened to code-point boundaries, so the
    // selection can only grow.
    size_t end = std::min(m_text.size(), start + std::min(length, m_text.size()));
    while (start > 0 && start < m_text.size() && isContinuation(m_text[start]))
        --start;
    while (end < m_text.size() && isContinuation(m_text[end]))
        ++end;
    m_start = start;
    m_length = end - start;
    m_anchor = start;
    m_typing = false;
}

void TextEditor::moveTo(size_t index, bool extend)
{
    // The anchor is the fixed end of an extended selection; the selection spans anchor and index.
    size_t anchor = extend ? m_anchor : index;
    select(std::min(anchor, index), anchor > index ? anchor - index : index - anchor);
    // select() leaves the anchor at the start: put it back where it belongs.
    m_anchor = std::min(anchor, m_text.size());
    if (m_anchor > m_start && m_anchor < m_start + m_length)
        m_anchor = m_start;
}

void TextEditor::remember(bool typing)
{
    // A run of typing is one step: only its first keystroke is remembered.
    if (!(typing && m_typing))
        m_undo.push_back({m_text, m_start, m_length});
    // Any new edit makes the redo history unreachable.
    m_redo.clear();
    m_typing = typing;
}

bool TextEditor::replaceSelection(std::string_view with, bool typing)
{
    // Deleting with no selection changes nothing, so nothing is remembered and false is returned.
    if (m_length == 0 && with.empty())
        return false;
    remember(typing);
    m_text.replace(m_start, m_length, with);
    m_start += with.size();
    m_length = 0;
    m_anchor = m_start;
    return true;
}

bool TextEditor::insertText(std::string_view text) { return replaceSelection(text, true); }

void TextEditor::setComposition(std::string_view preedit, size_t cursor)
{
    // The base is saved only once, and each new preedit replaces the same base range, so earlier
    // preedits never pile up.
    if (!m_composition)
        m_composition = State{m_text, m_start, m_length};
    const State& base = *m_composition;
    m_text = base.text;
    m_text.replace(base.start, base.length, preedit);
    m_compositionLength = preedit.size();
    select(base.start + std::min(cursor, preedit.size()), 0);
}

void TextEditor::cancelComposition()
{
    if (!m_composition)
        return;
    State base = std::move(*m_composition);
    m_composition.reset();
    m_text = std::move(base.text);
    m_start = base.start;
    m_length = base.length;
    m_anchor = m_start;
}

bool TextEditor::commitComposition(std::string_view text)
{
    // The pre-composition text is restored first, so the commit is one ordinary typing step.
    cancelComposition();
    return insertText(text);
}

std::optional<std::pair<size_t, size_t>> TextEditor::compositionRange() const
{
    if (!m_composition)
        return std::nullopt;
    return std::pair{m_composition->start, m_composition->start + m_compositionLength};
}

bool TextEditor::deleteBackward()
{
    if (m_length == 0) {
        if (m_start == 0)
            return false;
        // With no selection, the code point before the caret is selected and then deleted through
        // the undoable path.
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

bool TextEditor::cut(Pasteboard& board)
{
    if (!copy(board))
        return false;
    return replaceSelection({}, false);
}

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
    // Undo and redo swap whole snapshots and end any typing run, so the next keystroke starts a
    // new step.
    m_redo.push_back({m_text, m_start, m_length});
    State s = std::move(m_undo.back());
    m_undo.pop_back();
    m_text = std::move(s.text);
    m_start = s.start;
    m_length = s.length;
    m_anchor = s.start;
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
    m_anchor = s.start;
    m_typing = false;
    return true;
}

void TextEditor::moveLeft(bool extend)
{
    // A plain move collapses a selection to its start; only with no selection does it step one
    // code point.
    if (extend)
        moveTo(previousBoundary(caret()), true);
    else
        moveTo(m_length ? m_start : previousBoundary(m_start), false);
}

void TextEditor::moveRight(bool extend)
{
    if (extend)
        moveTo(nextBoundary(caret()), true);
    else
        moveTo(m_length ? m_start + m_length : nextBoundary(m_start), false);
}

bool TextEditor::isWordAt(size_t i) const
{
    if (i >= m_text.size())
        return false;
    UChar32 c;
    int32_t at = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(m_text.data()), at, static_cast<int32_t>(m_text.size()), c);
    // Letters, digits, the apostrophe and code point 0x2019 are word characters; an ill-formed
    // sequence gives a negative c and is not a word.
    return c >= 0 && (u_isalnum(c) || c == '\'' || c == 0x2019);
}

void TextEditor::moveWordLeft(bool extend)
{
    size_t i = extend || !m_length ? caret() : m_start;
    // Skips the non-word characters, then the word before them. Example: "ab  cd" with the caret
    // at 6 goes to 4, and from 4 to 0.
    while (i > 0 && !isWordAt(previousBoundary(i)))
        i = previousBoundary(i);
    while (i > 0 && isWordAt(previousBoundary(i)))
        i = previousBoundary(i);
    moveTo(i, extend);
}

void TextEditor::moveWordRight(bool extend)
{
    size_t i = extend || !m_length ? caret() : m_start + m_length;
    while (i < m_text.size() && !isWordAt(i))
        i = nextBoundary(i);
    while (i < m_text.size() && isWordAt(i))
        i = nextBoundary(i);
    moveTo(i, extend);
}

std::pair<size_t, size_t> TextEditor::wordRangeAt(size_t index) const
{
    index = std::min(index, m_text.size());
    // At the end of a word the caret belongs to that word.
    if (!isWordAt(index) && index > 0 && isWordAt(previousBoundary(index)))
        index = previousBoundary(index);
    // A non-word position gives its single code point; at the end of the text the range is empty.
    if (!isWordAt(index))
        return {index, nextBoundary(index)};
    size_t from = index, to = index;
    while (from > 0 && isWordAt(previousBoundary(from)))
        from = previousBoundary(from);
    while (to < m_text.size() && isWordAt(to))
        to = nextBoundary(to);
    return {from, to};
}

} // namespace qw::platform

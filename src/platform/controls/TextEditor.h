#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw::platform {

class Pasteboard;

// The editing model behind text fields and text views: the text, the selection (byte
// offsets on UTF-8 character boundaries), the editing operations and their undo and
// redo. Consecutive typing is one undo step, as users expect.
class TextEditor {
public:
    const std::string& text() const { return m_text; }
    // Replaces the text from outside (not undoable): the caret goes to the end and the
    // undo history is dropped.
    void setText(std::string text);

    size_t selectionStart() const { return m_start; }
    size_t selectionLength() const { return m_length; }
    std::string selectedText() const { return m_text.substr(m_start, m_length); }
    // Clamped to the text and widened to whole characters. The caret is at the end; the
    // start is the anchor that extending keeps.
    void select(size_t start, size_t length);
    void selectAll() { select(0, m_text.size()); }
    // The end of the selection that moves when it is extended.
    size_t caret() const { return m_anchor == m_start ? m_start + m_length : m_start; }
    size_t anchor() const { return m_anchor; }
    // Moves the caret to `index`; with `extend` the selection reaches from the anchor to
    // it, otherwise it collapses there.
    void moveTo(size_t index, bool extend);

    // Each editing operation answers whether it changed the text.
    bool insertText(std::string_view text);
    bool deleteBackward();
    bool deleteForward();
    bool cut(Pasteboard& board);
    bool copy(Pasteboard& board) const; // false with nothing selected
    bool paste(const Pasteboard& board);
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // An input method's composition (preedit): it stands in for the selection, shown and
    // measured like text but outside the undo history, until it is committed (inserted
    // as typed, one undoable change) or cancelled (the text as it was).
    void setComposition(std::string_view preedit, size_t cursor);
    bool commitComposition(std::string_view text);
    void cancelComposition();
    bool isComposing() const { return m_composition.has_value(); }
    // Where the preedit lies in the text, while composing.
    std::optional<std::pair<size_t, size_t>> compositionRange() const;

    // Without `extend` a selection collapses to its left or right end; with it the caret
    // moves and the anchor stays.
    void moveLeft(bool extend = false);
    void moveRight(bool extend = false);
    void moveWordLeft(bool extend = false);
    void moveWordRight(bool extend = false);
    // The word (letters and digits) around a position, or the one character there when it
    // is not part of a word.
    std::pair<size_t, size_t> wordRangeAt(size_t index) const;
    size_t previousBoundary(size_t i) const;
    size_t nextBoundary(size_t i) const;

private:
    struct State {
        std::string text;
        size_t start;
        size_t length;
    };
    void remember(bool typing);
    bool replaceSelection(std::string_view with, bool typing);
    bool isWordAt(size_t i) const;

    std::string m_text;
    size_t m_start = 0;
    size_t m_length = 0;
    size_t m_anchor = 0;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
    bool m_typing = false;
    // The text and selection the composition replaces, and the preedit's length.
    std::optional<State> m_composition;
    size_t m_compositionLength = 0;
};

} // namespace qw::platform

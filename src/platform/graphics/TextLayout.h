#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextAlignment.h"

namespace qw::platform {

// A text broken into lines for drawing and editing, measured with the current
// TextMeasurer: where each line starts and ends, where it lies, and where each caret
// position is. Coordinates have their origin at the top-left of the box the text is laid
// out in, y growing downwards. Lines break at line breaks and, with a wrap width, after
// the last space that fits (inside a word that is wider than a whole line). Breaking
// measures each line's text a few times over, never the rest of its paragraph, so the work
// grows with the length of the text, not with its square.
class TextLayout {
public:
    struct Line {
        size_t start; // byte offset of the first character
        size_t end;   // byte offset after the last character, line break excluded
        double x;     // left edge, after alignment
        double y;     // top edge
        double width;
        double height;
    };

    // `boxWidth` is the width that alignment places lines in; a wrap width of zero keeps
    // each paragraph on one line. With `maxLines`, breaking stops after that many lines
    // (the text itself is kept whole); see truncated().
    TextLayout(std::string text, Font font, double boxWidth, double wrapWidth, TextAlignment alignment,
        size_t maxLines = 0);
    // Lays out only the part [from, to) of the text, one line per paragraph without
    // wrapping; the rest is kept but neither measured nor shown, and caret positions
    // before or after the part stand at its start or end. For a view that shows a small
    // part of a very long line.
    TextLayout(std::string text, Font font, double boxWidth, TextAlignment alignment, size_t from, size_t to);

    const std::string& text() const { return m_text; }
    const Font& font() const { return m_font; }
    const std::vector<Line>& lines() const { return m_lines; }
    double height() const;
    double width() const; // of the widest line
    // Whether text was left beyond the last line because of `maxLines`.
    bool truncated() const { return m_truncated; }

    // The byte length of the longest beginning of `text`, ending at a character boundary,
    // that is no wider than `width` on one line. Measures about four times that beginning,
    // however long the text is.
    static size_t fittingLength(std::string_view text, const Font& font, double width);

    // The line a caret position is on: a position where a line wraps belongs to the next.
    size_t lineOf(size_t index) const;
    // Where the line the caret position is on starts and ends in the text (Home and End):
    // a line cut by the laid-out part runs on to its paragraph's start or end.
    size_t lineStartOf(size_t index) const;
    size_t lineEndOf(size_t index) const;
    // The caret before the character at `index`: one point wide, as high as its line.
    Rect caretRect(size_t index) const;
    // The rectangles that cover the text from `start` to `end`, one per line.
    std::vector<Rect> selectionRects(size_t start, size_t end) const;
    // The caret position nearest to the point.
    size_t indexAt(Point point) const;
    // The caret position on the line above or below, nearest to `x`; the start or end of
    // the text beyond the first or last line.
    size_t indexOnAdjacentLine(size_t index, int direction, double x) const;

private:
    double xOf(const Line& line, size_t index) const;
    double measure(size_t from, size_t to) const;
    void breakParagraph(size_t start, size_t end, double wrapWidth, double& y, double lineHeight);
    void addLine(size_t start, size_t end, double& y, double lineHeight);
    void layOut(size_t from, size_t to, double wrapWidth);
    bool full() const { return m_maxLines > 0 && m_lines.size() >= m_maxLines; }

    std::string m_text;
    Font m_font;
    double m_boxWidth;
    TextAlignment m_alignment;
    size_t m_maxLines;
    // The part laid out: the whole text unless a part was given.
    size_t m_from = 0;
    size_t m_to = 0;
    bool m_truncated = false;
    std::vector<Line> m_lines;
};

} // namespace qw::platform

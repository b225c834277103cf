#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t nextBoundary(const std::string& text, size_t i)
{
    if (i >= text.size())
        return text.size();
    ++i;
    while (i < text.size() && isContinuation(text[i]))
        ++i;
    return i;
}
} // namespace

TextLayout::TextLayout(std::string text, Font font, double boxWidth, double wrapWidth, TextAlignment alignment)
    : m_text(std::move(text)), m_font(std::move(font)), m_boxWidth(boxWidth), m_alignment(alignment)
{
    const double lineHeight = TextMeasurer::current().lineHeight(m_font);
    double y = 0;
    size_t start = 0;
    while (true) {
        size_t brk = m_text.find('\n', start);
        size_t end = brk == std::string::npos ? m_text.size() : brk;
        breakParagraph(start, end, wrapWidth, y, lineHeight);
        if (brk == std::string::npos)
            break;
        start = brk + 1;
    }
}

double TextLayout::measure(size_t from, size_t to) const
{
    if (to <= from)
        return 0;
    return TextMeasurer::current().measure(std::string_view(m_text).substr(from, to - from), m_font).width;
}

void TextLayout::addLine(size_t start, size_t end, double& y, double lineHeight)
{
    // Spaces at a wrap hang past the edge: they do not count for alignment.
    size_t visibleEnd = end;
    while (visibleEnd > start && m_text[visibleEnd - 1] == ' ')
        --visibleEnd;
    double width = measure(start, visibleEnd);
    double x = 0;
    if (m_alignment == TextAlignment::Center)
        x = (m_boxWidth - width) / 2;
    else if (m_alignment == TextAlignment::Right)
        x = m_boxWidth - width;
    m_lines.push_back({start, end, x, y, width, lineHeight});
    y += lineHeight;
}

void TextLayout::breakParagraph(size_t start, size_t end, double wrapWidth, double& y, double lineHeight)
{
    size_t lineStart = start;
    while (true) {
        if (wrapWidth <= 0 || measure(lineStart, end) <= wrapWidth) {
            addLine(lineStart, end, y, lineHeight);
            return;
        }
        // After the last space whose preceding text fits.
        size_t lineEnd = std::string::npos;
        for (size_t sp = m_text.find(' ', lineStart); sp != std::string::npos && sp < end; sp = m_text.find(' ', sp + 1)) {
            if (sp > lineStart && measure(lineStart, sp) > wrapWidth)
                break;
            lineEnd = sp + 1;
        }
        if (lineEnd == std::string::npos || lineEnd <= lineStart) {
            // No space fits: as many characters of the word as fit, at least one.
            lineEnd = nextBoundary(m_text, lineStart);
            for (size_t next = nextBoundary(m_text, lineEnd); lineEnd < end && next <= end && measure(lineStart, next) <= wrapWidth;
                 next = nextBoundary(m_text, next))
                lineEnd = next;
        }
        while (lineEnd < end && m_text[lineEnd] == ' ')
            ++lineEnd;
        if (lineEnd >= end) {
            addLine(lineStart, end, y, lineHeight);
            return;
        }
        addLine(lineStart, lineEnd, y, lineHeight);
        lineStart = lineEnd;
    }
}

double TextLayout::height() const { return m_lines.empty() ? 0 : m_lines.back().y + m_lines.back().height; }

double TextLayout::width() const
{
    double w = 0;
    for (const Line& l : m_lines)
        w = std::max(w, l.width);
    return w;
}

size_t TextLayout::lineOf(size_t index) const
{
    size_t found = 0;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].start <= index)
            found = i;
    return found;
}

double TextLayout::xOf(const Line& line, size_t index) const
{
    return line.x + measure(line.start, std::clamp(index, line.start, line.end));
}

Rect TextLayout::caretRect(size_t index) const
{
    const Line& line = m_lines[lineOf(index)];
    return {std::floor(xOf(line, index)), line.y, 1, line.height};
}

std::vector<Rect> TextLayout::selectionRects(size_t start, size_t end) const
{
    std::vector<Rect> rects;
    if (end <= start)
        return rects;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        bool continues = i + 1 < m_lines.size() && end >= m_lines[i + 1].start && m_lines[i + 1].start > line.end;
        if (line.end < start || line.start >= end)
            continue;
        if (line.end == start && !continues)
            continue;
        double x0 = xOf(line, std::max(start, line.start));
        // A selection that runs on past a line break covers the rest of the line.
        double x1 = continues ? std::max(m_boxWidth, xOf(line, line.end)) : xOf(line, std::min(end, line.end));
        if (x1 > x0)
            rects.push_back({x0, line.y, x1 - x0, line.height});
    }
    return rects;
}

size_t TextLayout::indexAt(Point point) const
{
    size_t li = 0;
    while (li + 1 < m_lines.size() && point.y >= m_lines[li + 1].y)
        ++li;
    const Line& line = m_lines[li];
    // On a wrapped line the caret stops before the spaces that end it.
    size_t limit = line.end;
    bool wrapped = li + 1 < m_lines.size() && m_lines[li + 1].start == line.end;
    while (wrapped && limit > line.start && m_text[limit - 1] == ' ')
        --limit;
    size_t best = line.start;
    double previousX = line.x;
    for (size_t i = line.start; i < limit;) {
        size_t next = nextBoundary(m_text, i);
        double x = xOf(line, next);
        if (point.x < (previousX + x) / 2)
            return best;
        best = next;
        previousX = x;
        i = next;
    }
    return best;
}

size_t TextLayout::indexOnAdjacentLine(size_t index, int direction, double x) const
{
    size_t li = lineOf(index);
    if (direction < 0 && li == 0)
        return 0;
    if (direction > 0 && li + 1 >= m_lines.size())
        return m_text.size();
    const Line& target = m_lines[direction < 0 ? li - 1 : li + 1];
    return indexAt({x, target.y + target.height / 2});
}

} // namespace qw::platform

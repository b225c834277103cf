#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t nextBoundary(std::string_view text, size_t i)
{
    if (i >= text.size())
        return text.size();
    ++i;
    while (i < text.size() && isContinuation(text[i]))
        ++i;
    return i;
}

size_t boundaryAtOrAfter(std::string_view text, size_t i)
{
    while (i < text.size() && isContinuation(text[i]))
        ++i;
    return std::min(i, text.size());
}

// Probes ends that double in distance from `from` and answers the first whose text from
// `from` does not fit, or nothing when the text up to `to` fits. The probes measure at most
// about four times the text up to the answer, however long the text beyond it is.
template<typename Fits>
std::optional<size_t> firstEndThatDoesNotFit(std::string_view text, size_t from, size_t to, const Fits& fits)
{
    constexpr size_t FirstProbe = 64;
    for (size_t distance = FirstProbe;; distance *= 2) {
        const size_t probe = distance >= to - from ? to : boundaryAtOrAfter(text, from + distance);
        if (!fits(probe))
            return probe;
        if (probe >= to)
            return std::nullopt;
    }
}

// The last of the ascending `ends` that fits, given that fitting holds for a beginning of
// them and not for the rest; nothing when the first does not fit.
template<typename Fits>
std::optional<size_t> lastThatFits(const std::vector<size_t>& ends, const Fits& fits)
{
    size_t low = 0, high = ends.size(); // ends[< low] fit, ends[>= high] do not
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (fits(ends[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return std::nullopt;
    return ends[low - 1];
}
} // namespace

size_t TextLayout::fittingLength(std::string_view text, const Font& font, double width)
{
    auto fits = [&](size_t end) {
        return end == 0 || TextMeasurer::current().measure(text.substr(0, end), font).width <= width;
    };
    const auto over = firstEndThatDoesNotFit(text, 0, text.size(), fits);
    if (!over)
        return text.size();
    std::vector<size_t> ends;
    for (size_t i = nextBoundary(text, 0); i < *over; i = nextBoundary(text, i))
        ends.push_back(i);
    return lastThatFits(ends, fits).value_or(0);
}

TextLayout::TextLayout(
    std::string text, Font font, double boxWidth, double wrapWidth, TextAlignment alignment, size_t maxLines)
    : m_text(std::move(text)), m_font(std::move(font)), m_boxWidth(boxWidth), m_alignment(alignment), m_maxLines(maxLines)
{
    layOut(0, m_text.size(), wrapWidth);
}

TextLayout::TextLayout(std::string text, Font font, double boxWidth, TextAlignment alignment, size_t from, size_t to)
    : m_text(std::move(text)), m_font(std::move(font)), m_boxWidth(boxWidth), m_alignment(alignment), m_maxLines(0)
{
    to = boundaryAtOrAfter(m_text, std::min(to, m_text.size()));
    layOut(std::min(boundaryAtOrAfter(m_text, from), to), to, 0);
}

void TextLayout::layOut(size_t from, size_t to, double wrapWidth)
{
    m_from = from;
    m_to = to;
    const double lineHeight = TextMeasurer::current().lineHeight(m_font);
    double y = 0;
    size_t start = from;
    while (true) {
        size_t brk = m_text.find('\n', start);
        if (brk >= to)
            brk = std::string::npos;
        size_t end = brk == std::string::npos ? to : brk;
        if (full()) {
            m_truncated = true;
            break;
        }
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
        if (full()) {
            m_truncated = true;
            return;
        }
        auto fits = [&](size_t to) { return measure(lineStart, to) <= wrapWidth; };
        const std::optional<size_t> over
            = wrapWidth <= 0 ? std::nullopt : firstEndThatDoesNotFit(m_text, lineStart, end, fits);
        if (!over) {
            addLine(lineStart, end, y, lineHeight);
            return;
        }
        // After the last space whose preceding text fits (a space that starts the line always does).
        std::vector<size_t> spaces;
        for (size_t sp = m_text.find(' ', lineStart); sp != std::string::npos && sp < *over; sp = m_text.find(' ', sp + 1))
            spaces.push_back(sp);
        const auto space = lastThatFits(spaces, [&](size_t sp) { return sp == lineStart || fits(sp); });
        size_t lineEnd = space ? *space + 1 : lineStart;
        if (lineEnd <= lineStart) {
            // No space fits: as many characters of the word as fit, at least one.
            std::vector<size_t> ends;
            for (size_t next = nextBoundary(m_text, nextBoundary(m_text, lineStart)); next <= *over && next <= end;
                 next = nextBoundary(m_text, next)) {
                ends.push_back(next);
                if (next >= end)
                    break;
            }
            lineEnd = lastThatFits(ends, fits).value_or(nextBoundary(m_text, lineStart));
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

size_t TextLayout::lineStartOf(size_t index) const
{
    const size_t start = m_lines[lineOf(index)].start;
    if (start != m_from || m_from == 0 || m_text[m_from - 1] == '\n')
        return start;
    const size_t brk = m_text.rfind('\n', m_from - 1);
    return brk == std::string::npos ? 0 : brk + 1;
}

size_t TextLayout::lineEndOf(size_t index) const
{
    const size_t end = m_lines[lineOf(index)].end;
    if (end != m_to || m_to >= m_text.size() || m_text[m_to] == '\n')
        return end;
    const size_t brk = m_text.find('\n', m_to);
    return brk == std::string::npos ? m_text.size() : brk;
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
    // The caret goes before the first character whose middle lies right of the point:
    // the positions' x grow along the line, so it is found by halving.
    std::vector<size_t> ends;
    for (size_t i = line.start; i < limit; i = nextBoundary(m_text, i))
        ends.push_back(nextBoundary(m_text, i));
    size_t low = 0, high = ends.size(); // the middles before ends[< low] lie left of the point
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const size_t before = middle == 0 ? line.start : ends[middle - 1];
        const double previousX = middle == 0 ? line.x : xOf(line, before);
        if (point.x < (previousX + xOf(line, ends[middle])) / 2)
            high = middle;
        else
            low = middle + 1;
    }
    return low == 0 ? line.start : ends[low - 1];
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

/*
 * Measures text on a fixed grid: each code point is one advance wide and each line is one
 * lineHeight high. The text splits at newlines into paragraphs. With no wrap width, each paragraph
 * is one line; otherwise words are packed greedily and words longer than a line are split. The
 * width is the widest line's code points times the advance, and the height is the line count times
 * lineHeight.
 */
#include "common/FixedTextMeasurer.h"

#include <algorithm>
#include <vector>

namespace qw::platform {

namespace {
// Code points of a UTF-8 text; continuation bytes do not count.
size_t codePoints(std::string_view s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
} // namespace

Size FixedTextMeasurer::measure(std::string_view text, const Font& font, double wrapWidth) const
{
    const double advance = font.pointSize() * m_advance;
    // Characters that fit on one wrapped line; at least one so that wrapping always advances.
    const size_t perLine = wrapWidth > 0 ? std::max<size_t>(1, static_cast<size_t>(wrapWidth / advance + 1e-9)) : 0;
    size_t lines = 0;
    size_t widest = 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view para = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (perLine == 0) {
            widest = std::max(widest, codePoints(para));
            ++lines;
        } else {
            // Greedy word wrap over space-separated words.
            size_t lineLen = 0;
            size_t paraLines = 1;
            size_t pos = 0;
            // pos can equal the size after a trailing space, which yields an empty last word.
            while (pos <= para.size()) {
                size_t sp = para.find(' ', pos);
                std::string_view word = para.substr(pos, sp == std::string_view::npos ? std::string_view::npos : sp - pos);
                size_t w = codePoints(word);
                size_t need = lineLen == 0 ? w : lineLen + 1 + w;
                if (need <= perLine) {
                    lineLen = need;
                } else {
                    // For example, with perLine 5, "ab cdefghijkl" gives 2 for "ab"; the
                    // 10-character word closes that line and then splits into two full lines, so
                    // there are 3 lines and widest is 5.
                    if (lineLen > 0) {
                        widest = std::max(widest, lineLen);
                        ++paraLines;
                    }
                    while (w > perLine) {
                        widest = perLine;
                        w -= perLine;
                        ++paraLines;
                    }
                    lineLen = w;
                }
                if (sp == std::string_view::npos)
                    break;
                pos = sp + 1;
            }
            widest = std::max(widest, lineLen);
            lines += paraLines;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return {static_cast<double>(widest) * advance, static_cast<double>(lines) * lineHeight(font)};
}

} // namespace qw::platform

/*
 * Cuts text short for display and picks a font size for a fixed box. truncatedToWidth looks only
 * at the first line, truncatedToLines lays the text out with TextLayout capped at maxLines and
 * shortens the last laid-out line, and fittedToBox shrinks the point size, using the same capped
 * layout to test the fit. The first two share withEllipsis, which keeps the longest beginning that
 * leaves room for the ellipsis.
 */
#include "platform/graphics/TextTruncation.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

namespace {
// `line` cut to fit `width` together with the ellipsis; `cut` says that text follows it.
std::string withEllipsis(std::string_view line, const Font& font, double width, bool cut)
{
    if (!cut)
        return std::string(line);
    // The room is negative when the ellipsis alone is wider than the width; it is clamped to zero,
    // and the result may then be the ellipsis alone.
    const double room = width - TextMeasurer::current().measure(Ellipsis, font).width;
    std::string_view kept = line.substr(0, TextLayout::fittingLength(line, font, std::max(0.0, room)));
    // Trailing spaces and tabs are dropped so the ellipsis does not follow a gap: "hello world"
    // cut after "hello " gives "hello…".
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t'))
        kept.remove_suffix(1);
    return std::string(kept) + std::string(Ellipsis);
}
} // namespace

std::string truncatedToWidth(std::string_view text, const Font& font, double width)
{
    // find answers npos when there is no line break, and min turns that into the text's size, so
    // lineEnd < text.size() only when a break exists.
    const size_t lineEnd = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, lineEnd);
    const size_t fitting = TextLayout::fittingLength(line, font, width);
    // The text is cut when its first line does not fit or when more lines follow it.
    return withEllipsis(line, font, width, fitting < line.size() || lineEnd < text.size());
}

std::string truncatedToLines(std::string_view text, const Font& font, double wrapWidth, size_t maxLines)
{
    if (maxLines == 0)
        return std::string(text);
    const TextLayout layout(std::string(text), font, wrapWidth, wrapWidth, TextAlignment::Left, maxLines);
    if (!layout.truncated())
        return std::string(text);
    const TextLayout::Line& last = layout.lines().back();
    const std::string_view lastLine = text.substr(last.start, last.end - last.start);
    // Without a wrap width a line is as wide as its text: the ellipsis follows it whole.
    const double width = wrapWidth > 0 ? wrapWidth : TextMeasurer::current().measure(lastLine, font).width + 1e6;
    // The lines before the last are kept as they are, line breaks included; only the last line is
    // shortened.
    return std::string(text.substr(0, last.start)) + withEllipsis(lastLine, font, width, true);
}

TextFit fittedToBox(std::string_view text, const Font& font, double wrapWidth, double height, size_t maxLines, double minimumSize)
{
    // Clamping the minimum to the font's own size lets the loop end even when the minimum given is
    // larger.
    minimumSize = std::min(minimumSize, font.pointSize());
    // The loop leaves only through a return. Example: size 12 with minimum 9.5 tries 12, 11, 10
    // and then 9.5, where the check below ends it.
    for (double size = font.pointSize();; size = std::max(minimumSize, size - 1)) {
        const Font sized = font.withSize(size);
        // Counts the lines that lie whole in the height: height 50 over line height 16 is 3.125,
        // giving 3. The small epsilon keeps an exact 48/16 from rounding down to 2.
        const double whole = std::floor(std::max(0.0, height) / TextMeasurer::current().lineHeight(sized) + 1e-9);
        size_t lines = whole >= 1 ? static_cast<size_t>(std::min(whole, 1e6)) : 0;
        if (maxLines > 0)
            lines = std::min(lines, maxLines);
        // Zero lines means not even one line fits, so only a smaller size is tried.
        if (lines > 0 && !TextLayout(std::string(text), sized, wrapWidth, wrapWidth, TextAlignment::Left, lines).truncated())
            return { sized, lines };
        if (size <= minimumSize)
            return { sized, std::max<size_t>(lines, 1) };
    }
}

} // namespace qw::platform

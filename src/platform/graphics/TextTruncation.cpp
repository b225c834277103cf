#include "platform/graphics/TextTruncation.h"

#include <algorithm>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

namespace {
// `line` cut to fit `width` together with the ellipsis; `cut` says that text follows it.
std::string withEllipsis(std::string_view line, const Font& font, double width, bool cut)
{
    if (!cut)
        return std::string(line);
    const double room = width - TextMeasurer::current().measure(Ellipsis, font).width;
    std::string_view kept = line.substr(0, TextLayout::fittingLength(line, font, std::max(0.0, room)));
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t'))
        kept.remove_suffix(1);
    return std::string(kept) + std::string(Ellipsis);
}
} // namespace

std::string truncatedToWidth(std::string_view text, const Font& font, double width)
{
    const size_t lineEnd = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, lineEnd);
    const size_t fitting = TextLayout::fittingLength(line, font, width);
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
    return std::string(text.substr(0, last.start)) + withEllipsis(lastLine, font, width, true);
}

} // namespace qw::platform

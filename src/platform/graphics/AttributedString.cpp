/*
 * Holds text plus a list of attribute runs. Each setter clamps its range to the text and appends a
 * run, and a lookup replays the runs in order, so later runs override earlier ones attribute by
 * attribute.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

AttributedString::AttributedString(std::string text, Attributes whole) : m_text(std::move(text))
{
    // A whole-text run is added only when some attribute is set, so an empty Attributes adds no
    // run.
    if (whole.font || whole.foregroundColor || whole.alignment)
        addAttributes(whole, 0, m_text.size());
}

void AttributedString::addAttributes(const Attributes& a, size_t start, size_t length)
{
    // For a 5-byte text, start 3 with length 10 becomes length 2; start 9 becomes 5 with length 0,
    // and nothing is added.
    start = std::min(start, m_text.size());
    length = std::min(length, m_text.size() - start);
    if (length == 0)
        return;
    m_runs.push_back({start, length, a});
}

void AttributedString::setFont(const Font& font, size_t start, size_t length) { addAttributes({font, {}, {}}, start, length); }

void AttributedString::setForegroundColor(Colour colour, size_t start, size_t length)
{
    addAttributes({{}, colour, {}}, start, length);
}

void AttributedString::setAlignment(TextAlignment alignment, size_t start, size_t length)
{
    addAttributes({{}, {}, alignment}, start, length);
}

AttributedString::Attributes AttributedString::attributesAt(size_t index) const
{
    Attributes out;
    // Each attribute comes from the last covering run that sets it, so a colour run does not clear
    // an earlier font.
    for (const Run& r : m_runs) {
        if (index < r.start || index >= r.start + r.length)
            continue;
        if (r.attributes.font)
            out.font = r.attributes.font;
        if (r.attributes.foregroundColor)
            out.foregroundColor = r.attributes.foregroundColor;
        if (r.attributes.alignment)
            out.alignment = r.attributes.alignment;
    }
    return out;
}

void AttributedString::append(const AttributedString& other)
{
    size_t offset = m_text.size();
    m_text += other.m_text;
    // Shifting by the old length places the other string's runs over its text, which now follows
    // this string's text.
    for (Run r : other.m_runs) {
        r.start += offset;
        m_runs.push_back(r);
    }
}

Size AttributedString::size() const
{
    // Only the font at byte 0 is used; an empty text has no run there and measures in the system
    // font.
    return TextMeasurer::current().measure(m_text, attributesAt(0).font.value_or(Font::system(13)));
}

} // namespace qw::platform

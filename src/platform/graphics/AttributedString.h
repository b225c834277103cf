#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextAlignment.h"

namespace qw::platform {

// Text with attributes over ranges: font, foreground colour and paragraph alignment.
// Ranges are in UTF-8 bytes of the text and are clamped to it; a later attribute over
// an overlapping range wins for that range.
class AttributedString {
public:
    struct Attributes {
        std::optional<Font> font;
        std::optional<Colour> foregroundColor;
        std::optional<TextAlignment> alignment;
    };
    struct Run {
        size_t start;
        size_t length;
        Attributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, Attributes whole = {});

    const std::string& string() const { return m_text; }
    size_t length() const { return m_text.size(); }

    void setFont(const Font& font, size_t start, size_t length);
    void setForegroundColor(Colour colour, size_t start, size_t length);
    void setAlignment(TextAlignment alignment, size_t start, size_t length);
    void addAttributes(const Attributes& attributes, size_t start, size_t length);

    // The attributes in force at a byte offset.
    Attributes attributesAt(size_t index) const;
    // The size of the text on one line in the font at its start (the system font at 13
    // points without one), as the text measurer in force gives it.
    Size size() const;
    const std::vector<Run>& runs() const { return m_runs; }
    void append(const AttributedString& other);

private:
    std::string m_text;
    std::vector<Run> m_runs;
};

} // namespace qw::platform

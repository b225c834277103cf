#pragma once

#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

// A measurer for tests: every character (code point) advances by advanceRatio × the
// font size and every line is lineRatio × the size high, so expected sizes are simple
// arithmetic. Wrapping breaks at spaces, or inside a word longer than a line.
class FixedTextMeasurer final : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double advanceRatio = 0.5, double lineRatio = 1.25)
        : m_advance(advanceRatio), m_line(lineRatio)
    {
    }
    Size measure(std::string_view text, const Font& font, double wrapWidth = 0) const override;
    double lineHeight(const Font& font) const override { return font.pointSize() * m_line; }

private:
    double m_advance;
    double m_line;
};

} // namespace qw::platform

#pragma once

#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

// Measures with Pango and fontconfig, the fonts the renderer draws with. Main thread only.
class PangoTextMeasurer final : public TextMeasurer {
public:
    Size measure(std::string_view text, const Font& font, double wrapWidth = 0) const override;
    double lineHeight(const Font& font) const override;

private:
    static Size measureNow(std::string_view text, const Font& font, double wrapWidth);
};

} // namespace qw::platform

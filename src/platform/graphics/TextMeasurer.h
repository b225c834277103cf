#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/Size.h"

namespace qw::platform {

// Measures text for layout. The program measures with Pango; unit tests install the
// fixed-advance fake so that sizes do not depend on the fonts of the machine.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The size of the laid-out text; with a positive wrapWidth, lines wrap at words to
    // fit it. Line breaks in the text always start a new line; "" is one empty line.
    virtual Size measure(std::string_view text, const Font& font, double wrapWidth = 0) const = 0;
    // The distance between the baselines of two lines of the font.
    virtual double lineHeight(const Font& font) const = 0;

    // The measurer in force: the Pango one unless another was installed.
    static const TextMeasurer& current();
    // Installs a measurer (nullptr restores Pango's) and answers the one it replaces.
    static std::shared_ptr<const TextMeasurer> install(std::shared_ptr<const TextMeasurer> measurer);
};

} // namespace qw::platform

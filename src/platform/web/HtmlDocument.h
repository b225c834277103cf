#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

namespace qw::platform {

class Painter;

// A parsed HTML page, with its style sheets and images loaded, as an HTML engine makes
// it for a web view. Its coordinates are the page's own: origin at the top-left corner,
// y growing downwards, in points.
class HtmlDocument {
public:
    virtual ~HtmlDocument() = default;

    // Lays the page out for a viewport `width` points wide: text wraps at that width.
    virtual void layout(double width) = 0;
    // The size of the laid-out page.
    virtual Size contentSize() const = 0;
    // The scroll height of the element with this id (its padding box, or the content
    // that overflows it when that reaches further), or nothing when no element has it.
    virtual std::optional<double> scrollHeightOfElement(std::string_view id) const = 0;
    // Draws the page into the painter, whose y axis must point down, with the page's
    // origin at the painter's; `clip` is the part to draw, in page coordinates.
    virtual void draw(Painter& painter, const Rect& clip) = 0;
    // The address (href, as written) of the link at `point`, or nothing.
    virtual std::optional<std::string> linkAt(Point point) const = 0;
    // The areas of the page's links, for the pointing-hand cursor.
    virtual std::vector<Rect> linkAreas() const = 0;
};

} // namespace qw::platform

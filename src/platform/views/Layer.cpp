/*
 * Keeps a view's layer properties and draws them. Every setter stores its value, clamping radius
 * and border width to zero or more, then marks the view for redisplay. Background and border
 * drawing go through the static `fillShape` and `strokeShape`, which other drawers can also call
 * with their own rectangle.
 */
#include "platform/views/Layer.h"

#include <algorithm>

#include "platform/graphics/Painter.h"
#include "platform/views/View.h"

namespace qw::platform {

void Layer::changed() { m_view.setNeedsDisplay(); }

void Layer::setBackgroundColor(std::optional<Colour> c)
{
    m_background = c;
    changed();
}

void Layer::setCornerRadius(double r)
{
    m_cornerRadius = std::max(0.0, r);
    changed();
}

void Layer::setBorderWidth(double w)
{
    m_borderWidth = std::max(0.0, w);
    changed();
}

void Layer::setBorderColor(Colour c)
{
    m_borderColor = c;
    changed();
}

void Layer::setMasksToBounds(bool on)
{
    m_masksToBounds = on;
    changed();
}

void Layer::drawBackground(Painter& painter, const Rect& bounds) const
{
    if (m_background)
        fillShape(painter, bounds, *m_background, m_cornerRadius);
}

void Layer::drawBorder(Painter& painter, const Rect& bounds) const
{
    strokeShape(painter, bounds, m_borderColor, m_borderWidth, m_cornerRadius);
}

void Layer::fillShape(Painter& painter, const Rect& rect, Colour colour, double cornerRadius)
{
    // A colour with no alpha would draw nothing, so it is skipped.
    if (colour.alpha() <= 0)
        return;
    if (cornerRadius > 0)
        painter.fillPath(Path::roundedRect(rect, cornerRadius, cornerRadius), colour);
    else
        painter.fillRect(rect, colour);
}

void Layer::strokeShape(Painter& painter, const Rect& rect, Colour colour, double width, double cornerRadius)
{
    if (width <= 0)
        return;
    // A stroke is centred on its path, so the path is inset by half the width to keep the whole
    // line inside rect, and the radius shrinks by the same amount so the border's outer edge
    // follows the fill's curve. Example: width 4 and radius 10 give a path inset 2 with radius 8;
    // radius 1 gives max(0, -1) = 0 and square corners.
    double inset = width / 2;
    double r = std::max(0.0, cornerRadius - inset);
    Rect inner = rect.insetBy(inset, inset);
    Path border = r > 0 ? Path::roundedRect(inner, r, r) : Path::rect(inner);
    border.setLineWidth(width);
    painter.strokePath(border, colour);
}

} // namespace qw::platform

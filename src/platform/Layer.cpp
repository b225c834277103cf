/*
 * Stores drawing properties for a view's layer; each setter saves its value and asks the owning
 * view to redraw.
 */
#include "platform/Layer.h"

#include <algorithm>

#include "platform/View.h"

namespace qw::platform {

void Layer::changed() { m_view.setNeedsDisplay(); }

void Layer::setBackgroundColor(std::optional<Colour> c)
{
    m_background = c;
    changed();
}

void Layer::setCornerRadius(double r)
{
    // Negative values are clamped to zero, so -3 becomes 0.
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

} // namespace qw::platform

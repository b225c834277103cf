/*
 * Draws a box view: either a flat fill with an optional stroked border and title, or a one-point
 * separator line. Each setter stores its value and marks the view for redrawing, and drawRect
 * reads them all on the next pass.
 */
#include "platform/Box.h"

#include <algorithm>

#include "platform/Layer.h"
#include "platform/Painter.h"
#include "platform/PlatformClasses.h"

namespace qw::platform {

Box::Box(Rect frame) : Box(platformClass("NSBox"), frame) {}

Box::Box(runtime::Class& cls, Rect frame) : View(cls, frame) {}

void Box::setBoxType(int type)
{
    m_boxType = type;
    setNeedsDisplay();
}

void Box::setBorderType(int type)
{
    m_borderType = type;
    setNeedsDisplay();
}

void Box::setTitle(std::string title)
{
    m_title = std::move(title);
    setNeedsDisplay();
}

void Box::setBorderWidth(double w)
{
    // Negative widths and radii are clamped to zero, so drawing never gets a negative stroke or
    // corner.
    m_borderWidth = std::max(0.0, w);
    setNeedsDisplay();
}

void Box::setCornerRadius(double r)
{
    m_cornerRadius = std::max(0.0, r);
    setNeedsDisplay();
}

void Box::setFillColor(Colour c)
{
    m_fill = c;
    setNeedsDisplay();
}

void Box::setBorderColor(Colour c)
{
    m_borderColor = c;
    setNeedsDisplay();
}

void Box::setTransparent(bool on)
{
    m_transparent = on;
    setNeedsDisplay();
}

void Box::drawRect(Painter& painter, const Rect&)
{
    if (m_transparent)
        return;
    Rect b = bounds();
    // A separator runs along the longer side, through the middle: bounds of 200 by 10 give a 200
    // by 1 rect at y = midY - 0.5, in the border colour.
    if (m_boxType == Separator) {
        painter.fillRect(b.width() >= b.height() ? Rect{b.minX(), b.midY() - 0.5, b.width(), 1}
                                                 : Rect{b.midX() - 0.5, b.minY(), 1, b.height()},
                         m_borderColor);
        return;
    }
    Layer::fillShape(painter, b, m_fill, m_cornerRadius);
    if (m_borderType != NoBorder)
        Layer::strokeShape(painter, b, m_borderColor, m_borderWidth, m_cornerRadius);
    if (m_boxType == Primary && !m_title.empty()) {
        // The title sits 6 points in from each side, 16 high, 2 points from the top edge,
        // whichever way the painter's y axis runs.
        Rect titleRect = painter.isFlipped() ? Rect{b.minX() + 6, b.minY() + 2, b.width() - 12, 16}
                                             : Rect{b.minX() + 6, b.maxY() - 18, b.width() - 12, 16};
        painter.drawText(m_title, titleRect, Font::system(11), Colour(0, 0, 0, 0.85));
    }
}

} // namespace qw::platform

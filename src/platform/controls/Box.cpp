/*
 * Implements the box's setters, where its content view goes, and its drawing. Setters that change
 * the space taken by the border or the title (box type, border type, title, width) call
 * frameDidChange with the unchanged frame to refit the content view to contentRect, then ask for a
 * redraw. Colour, corner radius and transparency only redraw. contentRect takes off the border
 * and, for a primary box, also the margins and an 18-point title strip.
 */
#include "platform/controls/Box.h"

#include <algorithm>

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/views/Layer.h"

namespace qw::platform {

Box::Box(Rect frame) : Box(platformClass("NSBox"), frame) {}

Box::Box(runtime::Class& cls, Rect frame) : View(cls, frame) {}

void Box::setBoxType(int type)
{
    m_boxType = type;
    frameDidChange(frame());
    setNeedsDisplay();
}

void Box::setBorderType(int type)
{
    m_borderType = type;
    frameDidChange(frame());
    setNeedsDisplay();
}

void Box::setTitle(std::string title)
{
    m_title = std::move(title);
    frameDidChange(frame());
    setNeedsDisplay();
}

void Box::setBorderWidth(double w)
{
    // Negative widths clamp to 0, so the border inset in contentRect never grows the rect.
    m_borderWidth = std::max(0.0, w);
    frameDidChange(frame());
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

void Box::setContentView(std::shared_ptr<View> view)
{
    // The previous content view leaves the view hierarchy first, so replacing it does not leave
    // the old view behind as a subview.
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = std::move(view);
    if (m_contentView) {
        addSubview(m_contentView);
        m_contentView->setFrame(contentRect());
    }
}

Rect Box::contentRect() const
{
    Rect b = bounds();
    // Separators and borderless boxes take no border inset; a 100×50 custom box with a line border
    // of width 1 gives a 98×48 inner rect.
    double border = borderType() == NoBorder || m_boxType == Separator ? 0 : m_borderWidth;
    Rect inner = b.insetBy(border, border);
    if (m_boxType != Primary)
        return inner;
    // A primary box keeps its title above the content and its margins around it.
    double title = m_title.empty() ? 0 : 18;
    inner = inner.insetBy(m_margins.width, m_margins.height);
    // The title height comes off the height while minY stays, leaving the strip at the maxY side:
    // a 100×50 titled primary box gives 98×48, then 88×38 after 5-point margins, then 88×20; the
    // height is clamped at 0.
    return {inner.minX(), inner.minY(), inner.width(), std::max(0.0, inner.height() - title)};
}

void Box::frameDidChange(const Rect&)
{
    if (m_contentView)
        m_contentView->setFrame(contentRect());
}

void Box::drawRect(Painter& painter, const Rect&)
{
    if (m_transparent)
        return;
    Rect b = bounds();
    if (m_boxType == Separator) {
        // A separator draws a one-point line along its longer side, centred across the shorter
        // one.
        painter.fillRect(b.width() >= b.height() ? Rect{b.minX(), b.midY() - 0.5, b.width(), 1}
                                                 : Rect{b.midX() - 0.5, b.minY(), 1, b.height()},
                         m_borderColor);
        return;
    }
    Layer::fillShape(painter, b, m_fill, m_cornerRadius);
    if (borderType() != NoBorder)
        Layer::strokeShape(painter, b, m_borderColor, m_borderWidth, m_cornerRadius);
    if (m_boxType == Primary && !m_title.empty()) {
        // The 16-point title strip sits 2 points inside the top edge, which is minY for a flipped
        // painter and maxY for an unflipped one.
        Rect titleRect = painter.isFlipped() ? Rect{b.minX() + 6, b.minY() + 2, b.width() - 12, 16}
                                             : Rect{b.minX() + 6, b.maxY() - 18, b.width() - 12, 16};
        painter.drawText(m_title, titleRect, Font::system(11), Colour(0, 0, 0, 0.85));
    }
}

} // namespace qw::platform

/*
 * Implements the push button's click tracking, drawing and sizing. Mouse down highlights it, and
 * drags keep the highlight only while the pointer is inside. Mouse up sends the action through
 * performClick only when the press ends inside, and the space key clicks too. The plain and
 * attributed titles share m_title, which both sizing and drawing measure.
 */
#include "platform/Button.h"

#include "platform/Painter.h"
#include "platform/PlatformClasses.h"
#include "platform/TextMeasurer.h"

namespace qw::platform {

Button::Button(Rect frame) : Button(platformClass("NSButton"), frame) {}

Button::Button(runtime::Class& cls, Rect frame) : Control(cls, frame) {}

void Button::setTitle(std::string title)
{
    m_title = std::move(title);
    m_attributedTitle.reset();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// m_title keeps the plain text, so title() and text measurement still work while the attributed
// form is drawn.
void Button::setAttributedTitle(AttributedString title)
{
    m_title = title.string();
    m_attributedTitle = std::move(title);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Button::setBordered(bool on)
{
    m_bordered = on;
    setNeedsDisplay();
}

void Button::setBackgroundColor(std::optional<Colour> c)
{
    m_background = c;
    setNeedsDisplay();
}

// An unchanged state returns early and skips a redraw, since drags report the same state again and
// again.
void Button::setHighlighted(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    setNeedsDisplay();
}

void Button::performClick()
{
    if (isEnabled())
        sendAction();
}

// nullptr converts from window coordinates into this view's own.
bool Button::inside(const Event& event) const
{
    return bounds().contains(convertPointFromView(event.locationInWindow(), nullptr));
}

void Button::mouseDown(const Event&)
{
    if (isEnabled())
        setHighlighted(true);
}

void Button::mouseDragged(const Event& event)
{
    if (isEnabled())
        setHighlighted(inside(event));
}

void Button::mouseUp(const Event& event)
{
    // Read before the highlight is cleared, since setHighlighted(false) would otherwise make every
    // release miss.
    bool click = m_highlighted && inside(event);
    setHighlighted(false);
    if (click)
        performClick();
}

void Button::keyDown(const Event& event)
{
    if (event.characters() == " ") {
        performClick();
        return;
    }
    Control::keyDown(event);
}

Size Button::intrinsicContentSize() const
{
    // The font of the attributed title's first character wins, else the control's font. A bordered
    // button adds 24 to the width and 4 to the height, at least 21: text of 60 by 15 gives 84 by
    // 21.
    Font f = m_attributedTitle && m_attributedTitle->attributesAt(0).font ? *m_attributedTitle->attributesAt(0).font : font();
    Size text = TextMeasurer::current().measure(m_title, f);
    return m_bordered ? Size{text.width + 24, std::max(21.0, text.height + 4)} : text;
}

void Button::drawRect(Painter& painter, const Rect&)
{
    Rect b = bounds();
    if (m_background)
        painter.fillRect(b, *m_background);
    if (m_bordered) {
        Path bezel = Path::roundedRect(b.insetBy(0.5, 0.5), 4, 4);
        painter.fillPath(bezel, m_highlighted ? Colour(0.85, 0.85, 0.85) : Colour::white());
        bezel.setLineWidth(1);
        painter.strokePath(bezel, Colour(0.7, 0.7, 0.7));
    }
    // The title sits in the vertical middle of the button.
    AttributedString title = m_attributedTitle ? *m_attributedTitle
                                               : AttributedString(m_title, {font(), Colour::black(), TextAlignment::Center});
    Font f = title.attributesAt(0).font.value_or(font());
    // Measured at the button's width so that a wrapping title gets its full height. A 30-high
    // button with 14-high text gets top = 8.
    double h = TextMeasurer::current().measure(m_title, f, b.width()).height;
    double top = (b.height() - h) / 2;
    Rect textRect = painter.isFlipped() ? Rect{b.minX(), b.minY() + top, b.width(), h} : Rect{b.minX(), b.maxY() - top - h, b.width(), h};
    painter.drawAttributedString(title, textRect);
}

} // namespace qw::platform

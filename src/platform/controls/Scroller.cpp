/*
 * Draws the scroll view's knob and turns knob drags into scrolling. It keeps no geometry of its
 * own: each call reads the document and visible rectangles from the scroll view's clip view. Drags
 * go through the scroll view's scrollToPoint(), so the scroll view updates the scroller in turn.
 */
#include "platform/controls/Scroller.h"

#include <algorithm>

#include "platform/controls/ScrollView.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"

namespace qw::platform {

Scroller::Scroller(ScrollView& scrollView) : View(platformClass("NSScroller")), m_scrollView(scrollView) {}

Rect Scroller::knobRect() const
{
    const ClipView& clip = *m_scrollView.contentView();
    Rect doc = clip.documentRect();
    Rect visible = clip.documentVisibleRect();
    if (doc.height() <= visible.height() || doc.height() <= 0)
        return {};
    Rect b = bounds().insetBy(2, 2);
    // Never under 20 points, so a long document still leaves a knob to grab.
    double length = std::max(20.0, b.height() * visible.height() / doc.height());
    // How far down the document the visible part begins, 0 at the top and 1 at the end.
    double range = doc.height() - visible.height();
    double fromTop = clip.isFlipped() ? (visible.minY() - doc.minY()) / range : (doc.maxY() - visible.maxY()) / range;
    // For example, with a 96-point track, a 200-point visible part and an 800-point document,
    // length is 24 and range is 600. A flipped visible.minY of 300 gives fromTop 0.5 and top
    // 2+72×0.5 = 38.
    double top = b.minY() + (b.height() - length) * std::clamp(fromTop, 0.0, 1.0);
    // The scroller is not flipped: measure from its top edge.
    return {b.minX(), b.maxY() - (top - b.minY()) - length, b.width(), length};
}

void Scroller::mouseDown(const Event& event)
{
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    // A press on the track outside the knob does nothing.
    if (knobRect().contains(p))
        m_dragFrom = p.y;
}

void Scroller::mouseDragged(const Event& event)
{
    if (!m_dragFrom)
        return;
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    const ClipView& clip = *m_scrollView.contentView();
    Rect doc = clip.documentRect();
    Rect knob = knobRect();
    // The knob's free travel, the same as the track height less the knob length in knobRect().
    double track = bounds().height() - 4 - knob.height();
    if (track <= 0)
        return;
    // Moving the knob down by `track` points scrolls through the whole document.
    double down = *m_dragFrom - p.y;
    // For example, with 72 points of travel and 600 points of document beyond the view, moving the
    // pointer 6 points down scrolls 50.
    double amount = down * (doc.height() - clip.documentVisibleRect().height()) / track;
    Point origin = clip.bounds().origin;
    m_scrollView.scrollToPoint({origin.x, origin.y + (clip.isFlipped() ? amount : -amount)});
    // Each step is measured from the last one, not from the press.
    m_dragFrom = p.y;
}

void Scroller::mouseUp(const Event&) { m_dragFrom.reset(); }

void Scroller::drawRect(Painter& painter, const Rect&)
{
    Rect knob = knobRect();
    if (knob.isEmpty())
        return;
    double r = knob.width() / 2;
    // The corner radius is half the inset width, which gives a pill shape.
    painter.fillPath(Path::roundedRect(knob.insetBy(1.5, 0), r - 1.5, r - 1.5), Colour(0, 0, 0, 0.35));
}

} // namespace qw::platform

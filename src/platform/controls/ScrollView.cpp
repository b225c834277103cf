/*
 * Lays a clip view and a vertical Scroller over each other inside the border, and keeps the
 * scroller in step with the scroll position. tile() sizes both subviews and decides whether the
 * scroller shows; it runs on each change that can affect that. Scrolling by wheel, by code or by
 * the scroller goes through scrollToPoint(), which then calls reflectScrolledClipView() to update
 * the scroller.
 */
#include "platform/controls/ScrollView.h"

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"

namespace qw::platform {

ScrollView::ScrollView(Rect frame) : ScrollView(platformClass("NSScrollView"), frame) {}

ScrollView::ScrollView(runtime::Class& cls, Rect frame)
    : View(cls, frame), m_clip(std::make_shared<ClipView>()), m_scroller(std::make_shared<Scroller>(*this))
{
    addSubview(m_clip);
    addSubview(m_scroller);
    tile();
}

ScrollView* ScrollView::enclosing(const View& view)
{
    // A scroll view counts only when the view lies inside its clip view. Its own scroller
    // therefore finds the next scroll view further up, not this one.
    for (View* v = view.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && view.isDescendantOf(*scroll->m_clip))
            return scroll;
    return nullptr;
}

double ScrollView::borderWidth() const
{
    switch (m_borderType) {
    case LineBorder:
    case BezelBorder: return 1;
    case GrooveBorder: return 2;
    // NoBorder and any unknown type draw no border and take no space.
    default: return 0;
    }
}

void ScrollView::tile()
{
    double w = borderWidth();
    Rect inner = bounds().insetBy(w, w);
    // The zero floor covers bounds smaller than twice the border.
    m_clip->setFrame({inner.minX(), inner.minY(), std::max(0.0, inner.width()), std::max(0.0, inner.height())});
    // The scroller overlays the clip view's right edge; the clip view is not narrowed for it.
    m_scroller->setFrame({inner.maxX() - ScrollerWidth, inner.minY(), ScrollerWidth, std::max(0.0, inner.height())});
    m_scroller->setHidden(!isVerticalScrollerShown());
    m_scroller->setNeedsDisplay();
}

void ScrollView::setDocumentView(const std::shared_ptr<View>& view)
{
    m_clip->setDocumentView(view);
    tile();
}

void ScrollView::setHasVerticalScroller(bool on)
{
    m_vertical = on;
    tile();
}

// Only stored: there is no horizontal scroller to lay out.
void ScrollView::setHasHorizontalScroller(bool on) { m_horizontal = on; }

void ScrollView::setAutohidesScrollers(bool on)
{
    m_autohides = on;
    tile();
}

void ScrollView::setBorderType(int type)
{
    m_borderType = type;
    tile();
    setNeedsDisplay();
}

void ScrollView::setDrawsBackground(bool on)
{
    m_drawsBackground = on;
    setNeedsDisplay();
}

void ScrollView::setBackgroundColor(Colour c)
{
    m_background = c;
    setNeedsDisplay();
}

bool ScrollView::isVerticalScrollerShown() const
{
    if (!m_vertical)
        return false;
    // For example, with autohiding on, a 500-point document in a 300-point clip view shows the
    // scroller, and a 200-point one hides it.
    return !m_autohides || m_clip->documentRect().height() > m_clip->bounds().height();
}

void ScrollView::scrollToPoint(Point point)
{
    m_clip->scrollToPoint(point);
    reflectScrolledClipView();
}

void ScrollView::reflectScrolledClipView()
{
    // Re-scrolling to the current origin lets the clip view bring it back within a document whose
    // size may have changed.
    m_clip->scrollToPoint(m_clip->bounds().origin);
    m_scroller->setHidden(!isVerticalScrollerShown());
    m_scroller->setNeedsDisplay();
}

void ScrollView::scrollWheel(const Event& event)
{
    Rect doc = m_clip->documentRect();
    Rect visible = m_clip->documentVisibleRect();
    // A document that fits both ways hands the event to View's own handling instead.
    bool canScroll = doc.height() > visible.height() || doc.width() > visible.width();
    if (!canScroll) {
        View::scrollWheel(event);
        return;
    }
    // Towards the top is up the page: down the y axis of a flipped document.
    double dy = m_clip->isFlipped() ? -event.deltaY() : event.deltaY();
    // A positive deltaX moves the origin left. In an unflipped document a positive deltaY raises
    // the origin by that much, showing more of the top.
    scrollToPoint({visible.minX() - event.deltaX(), visible.minY() + dy});
}

void ScrollView::frameDidChange(const Rect&) { tile(); }

void ScrollView::drawRect(Painter& painter, const Rect&)
{
    Rect b = bounds();
    if (m_drawsBackground)
        painter.fillRect(b, m_background);
    switch (m_borderType) {
    case LineBorder: painter.strokeRect(b, Colour::black()); break;
    case BezelBorder: painter.strokeRect(b, Colour(0, 0, 0, 0.25)); break;
    case GrooveBorder:
        painter.strokeRect(b, Colour(0, 0, 0, 0.25));
        // The groove is a dark outer line with a light line just inside it.
        painter.strokeRect(b.insetBy(1, 1), Colour(1, 1, 1, 0.8));
        break;
    default: break;
    }
}

} // namespace qw::platform

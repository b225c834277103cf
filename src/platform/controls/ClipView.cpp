/*
 * Keeps a weak reference to the document view, placed as a subview at (0, 0), and scrolls by
 * moving its own bounds origin, always clamped through constrainScrollPoint. A frame change clamps
 * the current position again.
 */
#include "platform/controls/ClipView.h"

#include <algorithm>

#include "platform/controls/TextView.h"
#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

ClipView::ClipView(Rect frame) : ClipView(platformClass("NSClipView"), frame) {}

ClipView::ClipView(runtime::Class& cls, Rect frame) : View(cls, frame) {}

std::shared_ptr<View> ClipView::documentView() const { return m_document.lock(); }

void ClipView::setDocumentView(const std::shared_ptr<View>& view)
{
    // The old document leaves this view before the new one is added.
    if (auto old = documentView())
        old->removeFromSuperview();
    m_document = view;
    if (view) {
        view->setFrameOrigin({0, 0});
        addSubview(view);
    }
    // Resets to the document's start; with no document the rect is empty and the origin goes to
    // (0, 0).
    setBoundsOrigin(constrainScrollPoint({0, 0}));
    setNeedsDisplay();
}

Rect ClipView::documentRect() const
{
    auto doc = documentView();
    return doc ? doc->frame() : Rect{};
}

Point ClipView::constrainScrollPoint(Point point) const
{
    Rect doc = documentRect();
    Size visible = bounds().size;
    // Example: a document 1000 high seen through 300 gives a largest y of 700; a document smaller
    // than the view pins the position to its start.
    double maxX = std::max(doc.minX(), doc.maxX() - visible.width);
    double maxY = std::max(doc.minY(), doc.maxY() - visible.height);
    return {std::clamp(point.x, doc.minX(), maxX), std::clamp(point.y, doc.minY(), maxY)};
}

void ClipView::scrollToPoint(Point point)
{
    setBoundsOrigin(constrainScrollPoint(point));
    setNeedsDisplay();
}

bool ClipView::isFlipped() const
{
    auto doc = documentView();
    return doc ? doc->isFlipped() : View::isFlipped();
}

void ClipView::frameDidChange(const Rect& oldFrame)
{
    // A text view tracks the width it is shown at: one made before its scroll view had a
    // size would otherwise keep no width, and draw nothing, until its text changed.
    if (auto text = std::dynamic_pointer_cast<TextView>(documentView()); text && oldFrame.size != frame().size)
        text->fitToClipView();
    // Clamping again after a resize keeps the view from showing past the document's end, as when a
    // view grows while scrolled near the end.
    scrollToPoint(bounds().origin);
}

} // namespace qw::platform

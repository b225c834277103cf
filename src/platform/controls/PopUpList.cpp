/*
 * Shows a pop-up button's items in a box drawn inside a view that covers the content view, and
 * reports the user's choice back to the button. place() computes the box from the button's
 * position, the clipping of its ancestors and the widest title. rowRect() derives each row from
 * that box, so hit-testing and drawing stay in step with it. Mouse and arrow keys move the
 * highlight through setHighlighted(), which only accepts enabled rows in range. A choice or
 * dismissal goes back through the button's closeList() or closeListByKey(), which removes this
 * view.
 */
#include "platform/controls/PopUpList.h"

#include <algorithm>

#include "platform/controls/PopUpButton.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/TextTruncation.h"

namespace qw::platform {

namespace {
constexpr double Padding = 4;
const Colour Highlight = Colour(0.23, 0.47, 0.93);
} // namespace

PopUpList::PopUpList(PopUpButton& button) : View(platformClass("NSView")), m_button(button)
{
    // The highlight starts on the button's selected item, so Return at once chooses what is
    // already shown.
    m_highlighted = button.indexOfSelectedItem();
}

void PopUpList::place()
{
    Rect area = bounds();
    Rect anchor = convertRectFromView(m_button.bounds(), &m_button);
    // The list is no wider than the part of the window its button shows in (the views that
    // hold the button clip it: a floating panel, say), and stays within its sides: a longer
    // title is cut with "…".
    Rect room = area;
    // Walks the button's ancestors below the content view and narrows the room horizontally to
    // each one's bounds. The vertical extent is left as the whole area.
    for (View* holder = m_button.superview(); holder && holder != superview(); holder = holder->superview()) {
        const Rect r = convertRectFromView(holder->bounds(), holder);
        room = Rect::fromEdges(std::max(room.minX(), r.minX()), room.minY(), std::min(room.maxX(), r.maxX()), room.maxY());
    }
    // Disjoint holders would leave no room at all, so the whole content view is used instead.
    if (room.width() <= 0)
        room = area;
    // The 44 points are kept for the check-mark column, padding and margins, so truncated titles
    // always fit the room.
    const double widest = std::max(0.0, room.width() - 44);
    double textWidth = 0;
    for (auto& item : m_button.menu()->items())
        textWidth = std::max(textWidth,
            TextMeasurer::current().measure(truncatedToWidth(item->title(), m_button.font(), widest), m_button.font()).width);
    size_t n = m_button.numberOfItems();
    double width = std::max(anchor.width(), textWidth + 44);
    double height = static_cast<double>(n) * RowHeight + 2 * Padding;
    // The selected row lies over the button.
    size_t selected = m_button.indexOfSelectedItem().value_or(0);
    // This puts the selected row's centre on the anchor's centre. For example, with anchor.midY
    // 100 and selection 2, top is 100+11+4+44 = 159, and row 2 spans 159-4-66 = 89 to 111.
    double top = anchor.midY() + RowHeight / 2 + Padding + static_cast<double>(selected) * RowHeight;
    // Keeps the box inside the top of the area. Then, where it fits, the next line lifts the box
    // until its bottom stays above area.minY; a box taller than the area keeps its top at
    // area.maxY and hangs below.
    top = std::min(top, area.maxY());
    top = std::max(top, std::min(area.maxY(), area.minY() + height));
    // Starts the box at the button's left edge and pulls it left so it ends within the room, but
    // never past the room's left side.
    double left = std::max(std::min(anchor.minX(), room.maxX() - width), room.minX());
    // The upper bound is kept at least area.minX so clamp's lo <= hi precondition holds even when
    // the box is wider than the area.
    left = std::clamp(left, area.minX(), std::max(area.minX(), area.maxX() - width));
    m_box = {left, top - height, width, height};
    // Items may have been removed since the highlight was set.
    if (m_highlighted && *m_highlighted >= n)
        m_highlighted.reset();
    setNeedsDisplay();
}

Rect PopUpList::rowRect(size_t index) const
{
    // Rows run downwards from the box's top, inside the padding: row 0 is the highest.
    return {m_box.minX() + Padding, m_box.maxY() - Padding - static_cast<double>(index + 1) * RowHeight,
            m_box.width() - 2 * Padding, RowHeight};
}

std::optional<size_t> PopUpList::rowAt(Point p) const
{
    // Separators count as rows, so indices match the menu's. A point in the padding or outside the
    // box gives nothing.
    for (size_t i = 0; i < m_button.numberOfItems(); ++i)
        if (rowRect(i).contains(p))
            return i;
    return std::nullopt;
}

void PopUpList::setHighlighted(std::optional<size_t> index)
{
    // A disabled row or an out-of-range index clears the highlight instead.
    if (index && (*index >= m_button.numberOfItems() || !m_button.itemAtIndex(*index)->isEnabled()))
        index.reset();
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    setNeedsDisplay();
}

void PopUpList::track(Point inWindow) { setHighlighted(rowAt(convertPointFromView(inWindow, nullptr))); }

void PopUpList::mouseDown(const Event& event)
{
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    // Remembered so that mouseUp only chooses for a press that began on the box.
    m_pressedInBox = m_box.contains(p);
    if (!m_pressedInBox) {
        m_button.closeList(std::nullopt);
        return;
    }
    setHighlighted(rowAt(p));
}

void PopUpList::mouseDragged(const Event& event) { track(event.locationInWindow()); }

void PopUpList::mouseUp(const Event& event)
{
    if (!m_pressedInBox)
        return;
    m_pressedInBox = false;
    // A release on the padding leaves the list open. closeList() itself ignores disabled rows.
    if (auto row = rowAt(convertPointFromView(event.locationInWindow(), nullptr)))
        m_button.closeList(row);
}

void PopUpList::mouseMoved(const Event& event)
{
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    // Outside the box the highlight is left where it is.
    if (m_box.contains(p))
        setHighlighted(rowAt(p));
}

std::optional<size_t> PopUpList::enabledRow(std::optional<size_t> from, int step) const
{
    // Signed, so the scan can step to -1 and stop.
    long n = static_cast<long>(m_button.numberOfItems());
    // With no highlight, Down starts at the first row and Up at the last. If no enabled row lies
    // that way, `from` is returned and the highlight stays put.
    long i = from ? static_cast<long>(*from) + step : (step > 0 ? 0 : n - 1);
    for (; i >= 0 && i < n; i += step)
        if (m_button.itemAtIndex(static_cast<size_t>(i))->isEnabled())
            return static_cast<size_t>(i);
    return from;
}

void PopUpList::keyDown(const Event& event)
{
    switch (event.keyCode()) {
    case KeyCode::DownArrow: setHighlighted(enabledRow(m_highlighted, 1)); return;
    case KeyCode::UpArrow: setHighlighted(enabledRow(m_highlighted, -1)); return;
    case KeyCode::Escape: m_button.closeListByKey(event.keyCode(), std::nullopt); return;
    case KeyCode::Return: m_button.closeListByKey(event.keyCode(), m_highlighted); return;
    default: break;
    }
    // Matches by characters too, for keys whose codes differ. Any other key is dropped here and
    // not passed on.
    if (event.characters() == "\r" || event.characters() == " ")
        m_button.closeListByKey(event.keyCode(), m_highlighted);
    else if (event.characters() == "\x1b")
        m_button.closeListByKey(event.keyCode(), std::nullopt);
}

void PopUpList::drawRect(Painter& painter, const Rect&)
{
    // A soft shadow under the box, then the box and its rows.
    painter.fillPath(Path::roundedRect(m_box.offsetBy(0, -3).insetBy(-1, -1), 7, 7), Colour(0, 0, 0, 0.12));
    Path box = Path::roundedRect(m_box, 6, 6);
    painter.fillPath(box, Colour(0.98, 0.98, 0.98));
    box.setLineWidth(1);
    // Inset by half a point so the 1-point line falls on whole pixels.
    painter.strokePath(Path::roundedRect(m_box.insetBy(0.5, 0.5), 6, 6), Colour(0, 0, 0, 0.2));
    const Font& font = m_button.font();
    double h = TextMeasurer::current().measure("X", font).height;
    auto selected = m_button.indexOfSelectedItem();
    for (size_t i = 0; i < m_button.numberOfItems(); ++i) {
        auto item = m_button.itemAtIndex(i);
        Rect row = rowRect(i);
        // Separators get a thin rule and are never highlighted or checked.
        if (item->isSeparator()) {
            painter.fillRect({row.minX() + 6, row.midY(), row.width() - 12, 1}, Colour(0, 0, 0, 0.12));
            continue;
        }
        bool lit = m_highlighted == i;
        if (lit)
            painter.fillPath(Path::roundedRect(row, 4, 4), Highlight);
        Colour ink = !item->isEnabled() ? Colour(0, 0, 0, 0.3) : lit ? Colour::white() : Colour::black();
        if (selected == i) {
            // A check mark before the selected item's title.
            double x = row.minX() + 6, y = row.midY();
            painter.drawLine({x, y}, {x + 3.5, y - 3.5}, ink, 1.6);
            painter.drawLine({x + 3.5, y - 3.5}, {x + 10, y + 4}, ink, 1.6);
        }
        // The 20 points at the left hold the check mark, and the title is centred by the height of
        // "X".
        const Rect text{row.minX() + 20, row.midY() - h / 2, row.width() - 24, h};
        painter.drawText(truncatedToWidth(item->title(), font, text.width()), text, font, ink);
    }
}

} // namespace qw::platform

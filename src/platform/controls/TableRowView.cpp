/*
 * Draws one table row: drawRect fills the background if one is set, then the selection tint while
 * selected, so the tint lies over the background. Each setter marks the view for redrawing, and
 * setSelected does so only on a real change.
 */
#include "platform/controls/TableRowView.h"

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"

namespace qw::platform {

TableRowView::TableRowView(Rect frame) : TableRowView(platformClass("NSTableRowView"), frame) {}

TableRowView::TableRowView(runtime::Class& cls, Rect frame) : View(cls, frame) {}

void TableRowView::setSelected(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    setNeedsDisplay();
}

void TableRowView::setSelectionHighlightStyle(int style)
{
    m_highlightStyle = style;
    setNeedsDisplay();
}

void TableRowView::setBackgroundColor(std::optional<Colour> c)
{
    m_background = c;
    setNeedsDisplay();
}

void TableRowView::drawRect(Painter& painter, const Rect& dirtyRect)
{
    drawBackgroundInRect(painter, dirtyRect);
    if (m_selected)
        drawSelectionInRect(painter, dirtyRect);
}

void TableRowView::drawBackgroundInRect(Painter& painter, const Rect&)
{
    if (m_background)
        painter.fillRect(bounds(), *m_background);
}

void TableRowView::drawSelectionInRect(Painter& painter, const Rect&)
{
    // HighlightNone leaves a selected row looking unselected; any other style tints the whole
    // bounds.
    if (m_highlightStyle != HighlightNone)
        painter.fillRect(bounds(), Colour(0.23, 0.47, 0.93, 0.25));
}

} // namespace qw::platform

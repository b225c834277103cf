/*
 * A table row view that paints itself. When selected, the whole row takes the selection colour;
 * otherwise it takes the alternate or plain colour that m_alt picks. A rounded selection shape is
 * drawn as well.
 */
#include "app/controls/QWListRow.h"

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "runtime/Call.h"

namespace qw::app {

std::shared_ptr<QWListRow> QWListRow::make()
{
    return std::make_shared<QWListRow>(runtime::Runtime::instance().classNamed("QWListRow"));
}

void QWListRow::setAlt(bool on)
{
    m_alt = on;
    // Marks the row for redraw so the new colour appears.
    setNeedsDisplay();
}

void QWListRow::drawRect(platform::Painter& painter, const platform::Rect&)
{
    painter.fillRect(bounds(), isSelected() ? Palette::ListSelected : m_alt ? Palette::ListAlternate : Palette::ListRow);
}

void QWListRow::drawSelectionInRect(platform::Painter& painter, const platform::Rect&)
{
    // Any highlight style but none uses one colour; with none, the colour follows m_alt.
    platform::Colour colour = selectionHighlightStyle() != HighlightNone ? Palette::ListSelectionShape
                              : m_alt                                    ? Palette::ListSelectionShapeNoneAlternate
                                                                         : Palette::ListSelectionShapeNone;
    // Inset 2.5 points on each side, with 6-point corner radii: a 200 by 25 row gives a 195 by 20
    // shape.
    painter.fillPath(platform::Path::roundedRect(bounds().insetBy(2.5, 2.5), 6, 6), colour);
}

void QWListRow::defineClass()
{
    runtime::Class& cls = defineControlClass<QWListRow>("QWListRow", "NSTableRowView");
    cls.define("setAlt:", [](const runtime::Call& c) {
        c.expectArguments(1);
        c.selfAs<QWListRow>().setAlt(c.arg(0).truthy());
        return c.arg(0);
    });
    cls.define("alt", [](const runtime::Call& c) { return runtime::Value(c.selfAs<QWListRow>().alt()); });
}

} // namespace qw::app

/*
 * Builds and runs a view-based table by asking its data source and delegate through the object
 * runtime. reloadData recycles named cells, asks for each row's height, row view and cells, and
 * stacks the rows from y = 0. tile then sizes the table to its clip view and frames rows and cells
 * from the column widths. User clicks and arrow keys go through userSelects, which asks the
 * delegate and announces; selectRow does neither.
 */
#include "platform/controls/TableView.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/controls/ClipView.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TextField.h"
#include "platform/foundation/Announcement.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Value;

TableView::TableView(Rect frame) : TableView(platformClass("NSTableView"), frame) {}

TableView::TableView(runtime::Class& cls, Rect frame) : View(cls, frame)
{
    setAutoresizingMask(WidthSizable);
}

// The table itself goes first in the arguments. A null receiver, or one that does not respond,
// gives an empty Value, which callers read as "use the default".
Value TableView::ask(const std::shared_ptr<runtime::Object>& who, const char* operation, std::initializer_list<Value> args) const
{
    if (!who || !who->respondsTo(operation))
        return Value();
    std::vector<Value> all{Value(std::const_pointer_cast<runtime::Object>(shared_from_this()))};
    all.insert(all.end(), args);
    return runtime::Runtime::instance().send(Value(who), operation, all, Value());
}

void TableView::addTableColumn(const std::shared_ptr<TableColumn>& column)
{
    m_columns.push_back(column);
    tile();
}

void TableView::removeTableColumn(const TableColumn& column)
{
    // Columns are matched by identity, not by identifier.
    std::erase_if(m_columns, [&](auto& c) { return c.get() == &column; });
    tile();
}

void TableView::setRowHeight(double h)
{
    // Heights below one are raised to one, so no row has zero height.
    m_rowHeight = std::max(1.0, h);
    tile();
}

void TableView::setIntercellSpacing(Size s)
{
    m_spacing = s;
    tile();
}

void TableView::setUsesAlternatingRowBackgroundColors(bool on)
{
    m_alternating = on;
    setNeedsDisplay();
}

Colour TableView::alternatingColour(size_t row) { return row % 2 == 0 ? Colour::white() : Colour::from_bytes(244, 245, 245); }

void TableView::setBackgroundColor(Colour c)
{
    m_background = c;
    setNeedsDisplay();
}

void TableView::setSelectionHighlightStyle(int style)
{
    m_highlightStyle = style;
    for (auto& row : m_rows)
        row.view->setSelectionHighlightStyle(style);
}

double TableView::columnWidth(size_t column) const
{
    double w = m_columns[column]->width;
    // Only the last column stretches, and only if it resizes with the table or is the only column.
    // Example: widths 100, 50 and 80 in a 300-wide table give the last column max(80, 300 - 150) =
    // 150; in a 200-wide table it keeps 80.
    if (column + 1 == m_columns.size() && (m_columns[column]->resizesWithTable || m_columns.size() == 1)) {
        // The last column takes what the others leave of the table's width.
        double others = 0;
        for (size_t i = 0; i + 1 < m_columns.size(); ++i)
            others += m_columns[i]->width;
        w = std::max(w, bounds().width() - others);
    }
    return std::max(0.0, w);
}

double TableView::columnX(size_t column) const
{
    // Columns sit side by side from x = 0; spacing is applied only to the cells, in tile.
    double x = 0;
    for (size_t i = 0; i < column; ++i)
        x += columnWidth(i);
    return x;
}

void TableView::reloadData()
{
    // Only cells with a non-empty identifier go to the reuse queue; the others leave with their
    // row view.
    for (auto& row : m_rows) {
        for (auto& cell : row.cells)
            if (cell && !cell->identifier.empty()) {
                cell->removeFromSuperview();
                m_reuse.emplace(cell->identifier, cell);
            }
        row.view->removeFromSuperview();
    }
    m_rows.clear();
    auto source = dataSource();
    auto del = delegate();
    Value count = ask(source, "numberOfRowsInTableView:", {});
    // No data source, a non-integer answer or a negative count all mean zero rows.
    size_t n = count.isInteger() ? static_cast<size_t>(std::max<std::int64_t>(0, count.asInteger())) : 0;
    double y = 0;
    for (size_t i = 0; i < n; ++i) {
        Value index(static_cast<std::int64_t>(i));
        Row row;
        Value h = ask(del, "tableView:heightOfRow:", {index});
        // Example: delegate heights 20 and 0.5 and no answer, with rowHeight 17, give rows at y 0,
        // 20 and 21.
        row.height = h.isNumber() ? std::max(1.0, h.asFloat()) : m_rowHeight;
        row.y = y;
        y += row.height;
        Value rowView = ask(del, "tableView:rowViewForRow:", {index});
        row.view = rowView.pointerAs<TableRowView>();
        if (!row.view)
            row.view = std::make_shared<TableRowView>();
        row.view->setSelectionHighlightStyle(m_highlightStyle);
        row.view->setSelected(m_selected == i);
        for (auto& column : m_columns) {
            Value cell = ask(del, "tableView:viewForTableColumn:row:", {Value(column), index});
            auto view = cell.pointerAs<View>();
            // The object value is fetched only for a real cell whose data source answers. It is
            // passed on only if the cell takes setObjectValue:.
            if (view && source && source->respondsTo("tableView:objectValueForTableColumn:row:")) {
                Value value = ask(source, "tableView:objectValueForTableColumn:row:", {Value(column), index});
                if (view->respondsTo("setObjectValue:"))
                    view->send("setObjectValue:", {value});
            }
            if (view)
                row.view->addSubview(view);
            // A null is kept for a column without a view, so cells stays indexed by column.
            row.cells.push_back(view);
        }
        addSubview(row.view);
        m_rows.push_back(std::move(row));
    }
    // A selection the new rows no longer have is dropped, and said so, so that what
    // follows the selection (a remove button) does not act on a row that is gone.
    bool dropped = m_selected && *m_selected >= n;
    // Example: row 5 selected and a reload to 3 rows clears and announces after tiling. A row
    // still in range stays selected silently.
    if (dropped)
        m_selected.reset();
    tile();
    if (dropped)
        announceChange(*this, SelectionDidChangeNotification, "tableViewSelectionDidChange:", delegate());
}

void TableView::tile()
{
    // Outside a clip view the table keeps its own frame, and only rows and cells are laid out.
    if (auto* clip = dynamic_cast<ClipView*>(superview())) {
        // The table fills its clip view at least, so that a click below the rows reaches it.
        double height = m_rows.empty() ? 0 : m_rows.back().y + m_rows.back().height;
        setFrameSize({clip->bounds().width(), std::max(height, clip->bounds().height())});
        if (auto* scroll = ScrollView::enclosing(*this))
            scroll->reflectScrolledClipView();
    }
    double width = bounds().width();
    for (auto& row : m_rows) {
        row.view->setFrame({0, row.y, width, row.height});
        // Each cell is inset by half the horizontal spacing on each side. With spacing 3, a
        // 100-wide column gets a cell at x + 1.5 that is 97 wide. Cells past the current column
        // count keep their frames.
        for (size_t c = 0; c < row.cells.size() && c < m_columns.size(); ++c)
            if (row.cells[c])
                row.cells[c]->setFrame({columnX(c) + m_spacing.width / 2, 0, std::max(0.0, columnWidth(c) - m_spacing.width), row.height});
    }
    setNeedsDisplay();
}

void TableView::frameDidChange(const Rect& oldFrame)
{
    if (oldFrame.size.width != frame().size.width)
        tile();
}

Rect TableView::rectOfRow(size_t row) const
{
    if (row >= m_rows.size())
        return {};
    return {0, m_rows[row].y, bounds().width(), m_rows[row].height};
}

std::optional<size_t> TableView::rowAtPoint(Point p) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (rectOfRow(i).contains(p))
            return i;
    return std::nullopt;
}

std::shared_ptr<TableRowView> TableView::rowViewAtRow(size_t row) const
{
    return row < m_rows.size() ? m_rows[row].view : nullptr;
}

std::shared_ptr<View> TableView::viewAtColumn(size_t column, size_t row) const
{
    return row < m_rows.size() && column < m_rows[row].cells.size() ? m_rows[row].cells[column] : nullptr;
}

std::shared_ptr<View> TableView::makeViewWithIdentifier(const std::string& identifier)
{
    // Several views can wait under one identifier; each call takes one out for good.
    auto it = m_reuse.find(identifier);
    if (it == m_reuse.end())
        return nullptr;
    auto view = it->second;
    m_reuse.erase(it);
    return view;
}

void TableView::scrollRowToVisible(size_t row)
{
    auto* scroll = ScrollView::enclosing(*this);
    if (!scroll || row >= m_rows.size())
        return;
    Rect r = rectOfRow(row);
    Rect visible = scroll->documentVisibleRect();
    // A row above the visible area is aligned to the top and one below to the bottom; a visible
    // row does not scroll.
    if (r.minY() < visible.minY())
        scroll->scrollToPoint({visible.minX(), r.minY()});
    else if (r.maxY() > visible.maxY())
        scroll->scrollToPoint({visible.minX(), r.maxY() - visible.height()});
}

void TableView::selectRow(std::optional<size_t> row)
{
    if (row && *row >= m_rows.size())
        row.reset();
    m_selected = row;
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].view->setSelected(m_selected == i);
}

void TableView::userSelects(std::optional<size_t> row)
{
    if (!row && !m_allowsEmpty)
        return;
    if (row) {
        Value allowed = ask(delegate(), "tableView:shouldSelectRow:", {Value(static_cast<std::int64_t>(*row))});
        // Only an explicit false answer vetoes; a delegate that does not answer allows the row.
        if (!allowed.isNil() && !allowed.truthy())
            return;
    }
    if (row == m_selected)
        return;
    selectRow(row);
    if (row)
        scrollRowToVisible(*row);
    announceChange(*this, SelectionDidChangeNotification, "tableViewSelectionDidChange:", delegate());
}

View* TableView::hitTest(Point point)
{
    View* hit = View::hitTest(point);
    // Clicks on cells select rows; only controls that act on a click of their own
    // (buttons, editable fields) take it.
    if (hit && hit != this && hit->isDescendantOf(*this)) {
        auto* control = dynamic_cast<Control*>(hit);
        auto* field = dynamic_cast<TextField*>(hit);
        // Any other hit inside the table, such as a label or a disabled button, goes to the table
        // so that mouseDown selects the row.
        bool acts = control && control->isEnabled() && (dynamic_cast<Button*>(hit) || (field && field->isEditable()));
        if (!acts)
            return this;
    }
    return hit;
}

void TableView::mouseDown(const Event& event)
{
    // A click below the last row gives no row, which clears the selection if empty selection is
    // allowed.
    userSelects(rowAtPoint(convertPointFromView(event.locationInWindow(), nullptr)));
}

void TableView::keyDown(const Event& event)
{
    size_t n = m_rows.size();
    if (n == 0) {
        View::keyDown(event);
        return;
    }
    switch (event.keyCode()) {
    // Down from nothing selects row 0 and Up selects the last row; both stop at the ends. Example:
    // with 4 rows and row 3 selected, Down asks for row 3 again, which userSelects ignores.
    case KeyCode::DownArrow: userSelects(m_selected ? std::min(*m_selected + 1, n - 1) : 0); return;
    case KeyCode::UpArrow: userSelects(m_selected ? (*m_selected > 0 ? *m_selected - 1 : 0) : n - 1); return;
    default: View::keyDown(event);
    }
}

void TableView::drawRect(Painter& painter, const Rect& dirtyRect)
{
    painter.fillRect(bounds(), m_background);
    if (!m_alternating)
        return;
    // Stripes under the rows, and on at the plain row height below the last one.
    Rect visible = visibleRect().unionWith(dirtyRect);
    for (size_t i = 0; i < m_rows.size(); ++i)
        painter.fillRect(rectOfRow(i), alternatingColour(i));
    // Rows past the last one continue the index, so the stripes keep alternating down to the
    // visible bottom.
    double y = m_rows.empty() ? 0 : m_rows.back().y + m_rows.back().height;
    for (size_t i = m_rows.size(); y < visible.maxY(); ++i, y += m_rowHeight)
        painter.fillRect({0, y, bounds().width(), m_rowHeight}, alternatingColour(i));
}

} // namespace qw::platform

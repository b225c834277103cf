/*
 * Binds the clip view, scroll view, table column, table row view and table view classes to the
 * object model. registerScrollingClasses first defines the classes under their parents and then
 * registers each one; the scroller class is defined but gets no operations here. Each registration
 * maps operation names onto the C++ object behind the receiver and converts geometry, colours,
 * text and indexes through PlatformValues, so negative indexes mean none. Border styles, highlight
 * styles and the selection notification name are published as runtime constants.
 */
#include "platform/classes/ClassRegistrar.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/ClipView.h"
#include "platform/controls/Scroller.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TableColumn.h"
#include "platform/controls/TableRowView.h"
#include "platform/controls/TableView.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// Apart from scrollToPoint:, whose point must be a two-number list, these clip view operations
// only read.
void registerClipView(Class& cls)
{
    ClassRegistrar<ClipView> reg(cls);
    reg.allocator();
    // Answers nil when the clip view has no document view.
    reg.action("documentView", [](ClipView& x, const Call&) { return objectValue(x.documentView()); });
    reg.command("scrollToPoint:", [](ClipView& x, const Call& c) { x.scrollToPoint(pointFrom(c.arg(0))); });
    reg.action("documentRect", [](ClipView& x, const Call&) { return rectValue(x.documentRect()); });
    reg.action("documentVisibleRect", [](ClipView& x, const Call&) { return rectValue(x.documentVisibleRect()); });
}

void registerScrollView(Class& cls)
{
    ClassRegistrar<ScrollView> reg(cls);
    reg.allocator();
    // Nil removes the document view.
    reg.property("documentView", "setDocumentView:", Value(), [](ScrollView& x) { return objectValue(x.documentView()); },
                 [](ScrollView& x, const Value& v) { x.setDocumentView(v.isNil() ? nullptr : v.pointerAs<View>()); });
    reg.property("hasVerticalScroller", "setHasVerticalScroller:", Value(true),
                 [](ScrollView& x) { return Value(x.hasVerticalScroller()); },
                 [](ScrollView& x, const Value& v) { x.setHasVerticalScroller(v.truthy()); });
    reg.property("hasHorizontalScroller", "setHasHorizontalScroller:", Value(true),
                 [](ScrollView& x) { return Value(x.hasHorizontalScroller()); },
                 [](ScrollView& x, const Value& v) { x.setHasHorizontalScroller(v.truthy()); });
    reg.property("autohidesScrollers", "setAutohidesScrollers:", Value(false),
                 [](ScrollView& x) { return Value(x.autohidesScrollers()); },
                 [](ScrollView& x, const Value& v) { x.setAutohidesScrollers(v.truthy()); });
    reg.property("borderType", "setBorderType:", integerValue(ScrollView::NoBorder), [](ScrollView& x) { return integerValue(x.borderType()); },
                 [](ScrollView& x, const Value& v) { x.setBorderType(static_cast<int>(v.asInteger())); });
    reg.property("drawsBackground", "setDrawsBackground:", Value(false), [](ScrollView& x) { return Value(x.drawsBackground()); },
                 [](ScrollView& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    // Nil reaches colourFrom's none and sets the clear colour rather than keeping the old one.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244)),
                 [](ScrollView& x) { return colourValue(x.backgroundColor()); },
                 [](ScrollView& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.action("contentView", [](ScrollView& x, const Call&) { return Value(x.contentView()); });
    reg.action("verticalScroller", [](ScrollView& x, const Call&) { return Value(x.verticalScroller()); });
    reg.action("documentVisibleRect", [](ScrollView& x, const Call&) { return rectValue(x.documentVisibleRect()); });
    reg.action("contentSize", [](ScrollView& x, const Call&) { return sizeValue(x.contentSize()); });
    reg.command("scrollToPoint:", [](ScrollView& x, const Call& c) { x.scrollToPoint(pointFrom(c.arg(0))); });
    reg.command("reflectScrolledClipView:", [](ScrollView& x, const Call&) { x.reflectScrolledClipView(); });
    auto& rt = runtime::Runtime::instance();
    // Each border type becomes a runtime constant with the same integer that the borderType
    // property reads and writes.
    const std::pair<const char*, int> borders[] = {{"NSNoBorder", ScrollView::NoBorder},
                                                   {"NSLineBorder", ScrollView::LineBorder},
                                                   {"NSBezelBorder", ScrollView::BezelBorder},
                                                   {"NSGrooveBorder", ScrollView::GrooveBorder}};
    for (auto& [name, type] : borders)
        rt.setConstant(name, integerValue(type));
}

// Table column operations act directly on the column's public fields.
void registerTableColumn(Class& cls)
{
    ClassRegistrar<TableColumn> reg(cls);
    reg.allocator();
    // Sets only the identifier, from text (nil gives ""), and answers the receiver.
    cls.define("initWithIdentifier:", [](const Call& c) {
        c.selfAs<TableColumn>().identifier = textFrom(c.arg(0));
        return c.self;
    });
    reg.property("identifier", "setIdentifier:", Value("column_one"), [](TableColumn& x) { return Value(x.identifier); },
                 [](TableColumn& x, const Value& v) { x.identifier = textFrom(v); });
    reg.property("title", "setTitle:", Value("Sites"), [](TableColumn& x) { return Value(x.title); },
                 [](TableColumn& x, const Value& v) { x.title = textFrom(v); });
    // The column is its own header cell: the header's text is its title.
    reg.action("headerCell", [](TableColumn& x, const Call&) { return x.self(); });
    // stringValue is a second name for the title, so the header cell answered above reads and
    // writes the same field.
    reg.property("stringValue", "setStringValue:", Value("Sites"), [](TableColumn& x) { return Value(x.title); },
                 [](TableColumn& x, const Value& v) { x.title = textFrom(v); });
    // Negative widths are clamped to zero: setWidth: with -5 stores 0.0, and with 120 stores
    // 120.0.
    reg.property("width", "setWidth:", Value(310.0), [](TableColumn& x) { return Value(x.width); },
                 [](TableColumn& x, const Value& v) { x.width = std::max(0.0, v.asFloat()); });
}

void registerTableRowView(Class& cls)
{
    ClassRegistrar<TableRowView> reg(cls);
    reg.allocator();
    reg.property("isSelected", "setSelected:", Value(true), [](TableRowView& x) { return Value(x.isSelected()); },
                 [](TableRowView& x, const Value& v) { x.setSelected(v.truthy()); });
    reg.property("selectionHighlightStyle", "setSelectionHighlightStyle:", integerValue(TableRowView::HighlightNone),
                 [](TableRowView& x) { return integerValue(x.selectionHighlightStyle()); },
                 [](TableRowView& x, const Value& v) { x.setSelectionHighlightStyle(static_cast<int>(v.asInteger())); });
    // The row's colour is optional: it reads back as nil when none is set, and setting nil clears
    // it. The table and scroll view backgrounds differ, where nil means the clear colour.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(247, 251, 237)),
                 [](TableRowView& x) { return x.backgroundColor() ? colourValue(*x.backgroundColor()) : Value(); },
                 [](TableRowView& x, const Value& v) { x.setBackgroundColor(colourFrom(v)); });
}

// Rows and columns are read through indexFrom, so a negative row answers nil, the default
// rectangle or no action, as each operation chooses.
void registerTableView(Class& cls)
{
    ClassRegistrar<TableView> reg(cls);
    reg.allocator();
    // Delegate and data source are held as shared object pointers; nil clears either one.
    reg.property("delegate", "setDelegate:", Value(), [](TableView& x) { return objectValue(x.delegate()); },
                 [](TableView& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    reg.property("dataSource", "setDataSource:", Value(), [](TableView& x) { return objectValue(x.dataSource()); },
                 [](TableView& x, const Value& v) { x.setDataSource(objectFrom(v)); });
    reg.property("rowHeight", "setRowHeight:", Value(25.0), [](TableView& x) { return Value(x.rowHeight()); },
                 [](TableView& x, const Value& v) { x.setRowHeight(v.asFloat()); });
    reg.property("intercellSpacing", "setIntercellSpacing:", sizeValue({0, 0}), [](TableView& x) { return sizeValue(x.intercellSpacing()); },
                 [](TableView& x, const Value& v) { x.setIntercellSpacing(sizeFrom(v)); });
    reg.property("usesAlternatingRowBackgroundColors", "setUsesAlternatingRowBackgroundColors:", Value(true),
                 [](TableView& x) { return Value(x.usesAlternatingRowBackgroundColors()); },
                 [](TableView& x, const Value& v) { x.setUsesAlternatingRowBackgroundColors(v.truthy()); });
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244)),
                 [](TableView& x) { return colourValue(x.backgroundColor()); },
                 [](TableView& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("selectionHighlightStyle", "setSelectionHighlightStyle:", integerValue(TableRowView::HighlightNone),
                 [](TableView& x) { return integerValue(x.selectionHighlightStyle()); },
                 [](TableView& x, const Value& v) { x.setSelectionHighlightStyle(static_cast<int>(v.asInteger())); });
    reg.property("allowsEmptySelection", "setAllowsEmptySelection:", Value(false),
                 [](TableView& x) { return Value(x.allowsEmptySelection()); },
                 [](TableView& x, const Value& v) { x.setAllowsEmptySelection(v.truthy()); });
    reg.property("headerView", "setHeaderView:", Value(), [](TableView& x) { return objectValue(x.headerView()); },
                 [](TableView& x, const Value& v) { x.setHeaderView(v.isNil() ? nullptr : v.pointerAs<View>()); });
    reg.command("addTableColumn:", [](TableView& x, const Call& c) { x.addTableColumn(c.arg(0).pointerAs<TableColumn>()); });
    reg.command("removeTableColumn:", [](TableView& x, const Call& c) { x.removeTableColumn(c.arg(0).as<TableColumn>()); });
    reg.action("tableColumns", [](TableView& x, const Call&) {
        Value list = Value::list();
        for (auto& column : x.tableColumns())
            list.asList().push(Value(column));
        return list;
    });
    // A linear search answers the first column whose identifier matches, or -1 when none does.
    // Identifiers need not be unique, so a later duplicate is never found.
    reg.action("columnWithIdentifier:", [](TableView& x, const Call& c) {
        std::string id = textFrom(c.arg(0));
        const auto& columns = x.tableColumns();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i]->identifier == id)
                return integerValue(static_cast<std::int64_t>(i));
        return integerValue(-1);
    });
    reg.command("reloadData", [](TableView& x, const Call&) { x.reloadData(); });
    reg.action("numberOfRows", [](TableView& x, const Call&) { return integerValue(static_cast<std::int64_t>(x.numberOfRows())); });
    reg.action("selectedRow", [](TableView& x, const Call&) { return indexValue(x.selectedRow()); });
    // Only one selected row is read from the table, so this list holds zero or one index.
    reg.action("selectedRowIndexes", [](TableView& x, const Call&) {
        Value list = Value::list();
        if (auto row = x.selectedRow())
            list.asList().push(integerValue(static_cast<std::int64_t>(*row)));
        return list;
    });
    // Takes a single integer or a list, and uses only the first index of a list: [3, 5] selects
    // row 3 alone. An empty list deselects, and so does a negative index.
    reg.command("selectRowIndexes:byExtendingSelection:", [](TableView& x, const Call& c) {
        const Value& rows = c.arg(0);
        std::optional<size_t> row;
        if (rows.isInteger())
            row = indexFrom(rows);
        else if (rows.asList().size() > 0)
            row = indexFrom(rows.asList().at(0));
        x.selectRow(row);
    });
    // Deselects whatever the argument is.
    reg.command("deselectAll:", [](TableView& x, const Call&) { x.selectRow(std::nullopt); });
    // A negative row answers the default Rect.
    reg.action("rectOfRow:", [](TableView& x, const Call& c) {
        auto row = indexFrom(c.arg(0));
        return rectValue(row ? x.rectOfRow(*row) : Rect{});
    });
    reg.action("rowAtPoint:", [](TableView& x, const Call& c) { return indexValue(x.rowAtPoint(pointFrom(c.arg(0)))); });
    // A negative row answers nil without asking the table.
    reg.action("rowViewAtRow:makeIfNecessary:", [](TableView& x, const Call& c) {
        auto row = indexFrom(c.arg(0));
        return objectValue(row ? x.rowViewAtRow(*row) : nullptr);
    });
    // Both indexes must be non-negative, or the answer is nil.
    reg.action("viewAtColumn:row:makeIfNecessary:", [](TableView& x, const Call& c) {
        auto column = indexFrom(c.arg(0));
        auto row = indexFrom(c.arg(1));
        return objectValue(column && row ? x.viewAtColumn(*column, *row) : nullptr);
    });
    reg.action("makeViewWithIdentifier:owner:", [](TableView& x, const Call& c) {
        return objectValue(x.makeViewWithIdentifier(textFrom(c.arg(0))));
    });
    // A negative row scrolls nothing.
    reg.command("scrollRowToVisible:", [](TableView& x, const Call& c) {
        if (auto row = indexFrom(c.arg(0)))
            x.scrollRowToVisible(*row);
    });
    auto& rt = runtime::Runtime::instance();
    // The table view and row view highlight properties both take these TableRowView numbers.
    rt.setConstant("NSTableViewSelectionHighlightStyleNone", integerValue(TableRowView::HighlightNone));
    rt.setConstant("NSTableViewSelectionHighlightStyleRegular", integerValue(TableRowView::HighlightRegular));
    rt.setConstant("NSTableViewSelectionDidChangeNotification", Value(TableView::SelectionDidChangeNotification));
}

} // namespace

// NSScroller and NSTableView derive from NSControl, NSTableColumn from NSObject, and the rest from
// NSView. Every parent is looked up by name, so it must exist before this runs.
void registerScrollingClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& view = rt.classNamed("NSView");
    Class& clip = rt.defineClass("NSClipView", &view);
    Class& scroller = rt.defineClass("NSScroller", &rt.classNamed("NSControl"));
    Class& scrollView = rt.defineClass("NSScrollView", &view);
    Class& table = rt.defineClass("NSTableView", &rt.classNamed("NSControl"));
    Class& column = rt.defineClass("NSTableColumn", &rt.classNamed("NSObject"));
    Class& rowView = rt.defineClass("NSTableRowView", &view);
    (void)scroller;
    registerClipView(clip);
    registerScrollView(scrollView);
    registerTableColumn(column);
    registerTableRowView(rowView);
    registerTableView(table);
}

} // namespace qw::platform

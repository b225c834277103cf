/*
 * A one-column text list. A scroll view holds the table, and the list serves as the table's
 * delegate and data source, with the runtime methods below answering the table from m_data.
 * initWithFrame builds and constrains the views, and setData and reload push changes to the table.
 * The remove button is held weakly and shown only while a row is selected.
 */
#include "app/controls/QWList.h"

#include "app/controls/ControlClass.h"
#include "app/controls/QWListRow.h"
#include "app/controls/QWScrollView.h"
#include "app/controls/QWTableView.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TableColumn.h"
#include "platform/controls/TextField.h"
#include "platform/views/VisualFormat.h"
#include "runtime/Call.h"
#include "runtime/List.h"

namespace qw::app {

using platform::Rect;
using runtime::Value;

namespace {
// Identifier of the single column; rows are answered only for this column.
constexpr const char* ColumnId = "column_one";
constexpr double RowHeight = 25;
} // namespace

QWList::QWList(runtime::Class& cls, Rect frame) : platform::View(cls, frame) {}

std::shared_ptr<QWList> QWList::make(Rect frame)
{
    auto list = makeControl<QWList>("QWList");
    list->initWithFrame(frame);
    return list;
}

void QWList::initWithFrame(Rect frame)
{
    // Reset first, so that a repeated init starts with no rows and no remove button.
    m_data.clear();
    m_removeBtn.reset();
    // The frame is set before configureViews, which reads its width for the column.
    setFrame(frame);
    initViews();
    configureViews();
    placeViews();
    constrainViews();
}

void QWList::initViews()
{
    m_scrollView = QWScrollView::make();
    m_tableView = QWTableView::make();
    // Turned off so that the constraints added in constrainViews alone size the scroll view.
    m_scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void QWList::configureViews()
{
    m_scrollView->setDocumentView(m_tableView);
    m_scrollView->setHasVerticalScroller(true);
    m_tableView->setDelegate(shared_from_this());
    m_tableView->setDataSource(shared_from_this());
    m_tableView->setHeaderView(nullptr);
    auto column = std::make_shared<platform::TableColumn>(ColumnId);
    column->width = frame().width();
    // The width comes from the frame at init; nothing here changes it when the list is resized
    // later.
    m_tableView->addTableColumn(column);
}

void QWList::placeViews()
{
    m_scrollView->setDocumentView(m_tableView);
    for (const std::shared_ptr<platform::View>& view : {std::static_pointer_cast<platform::View>(m_scrollView),
                                                         std::static_pointer_cast<platform::View>(m_tableView)})
        if (!view->superview())
            addSubview(view);
}

void QWList::constrainViews()
{
    platform::VisualFormat::Views views{{"scroll_view", m_scrollView}, {"table_view", m_tableView}};
    // Pins the scroll view to the list's left and right edges, then to its top and bottom, so it
    // fills the list.
    addConstraints(platform::VisualFormat::constraints("|[scroll_view]|", 0, {}, views));
    addConstraints(platform::VisualFormat::constraints("V:|[scroll_view]|", 0, {}, views));
    // Reloads last, once the table has its source, its column and its place.
    reload();
}

void QWList::setData(std::vector<std::string> data)
{
    m_data = std::move(data);
    reload();
}

void QWList::setRemoveBtn(const std::shared_ptr<platform::View>& button)
{
    m_removeBtn = button;
    // Hidden at once; selectionDidChange shows it again when a row is selected.
    if (button)
        button->setHidden(true);
}

std::int64_t QWList::selectedRow() const
{
    auto row = m_tableView->selectedRow();
    return row ? static_cast<std::int64_t>(*row) : -1;
}

void QWList::selectRow(std::int64_t row)
{
    selectRowInPlace(row);
    if (row >= 0)
        m_tableView->scrollRowToVisible(static_cast<std::size_t>(row));
}

void QWList::selectRowInPlace(std::int64_t row)
{
    // Negative and past-the-end rows clear the selection: with 3 rows, both 3 and -1 select none.
    if (row < 0 || static_cast<std::size_t>(row) >= m_tableView->numberOfRows())
        m_tableView->selectRow(std::nullopt);
    else
        m_tableView->selectRow(static_cast<std::size_t>(row));
    // Called directly so the remove button follows a selection made from code.
    selectionDidChange();
}

void QWList::reload() { m_tableView->reloadData(); }

std::shared_ptr<platform::View> QWList::viewForRow(std::int64_t)
{
    // Set on first use; every cell shares this identifier.
    if (m_cellIdentifier.empty())
        m_cellIdentifier = "regular-cell";
    // Reuses a cell the table already has for the identifier; a new field is made only when none
    // comes back.
    auto view = m_tableView->makeViewWithIdentifier(m_cellIdentifier);
    if (view)
        return view;
    auto field = std::make_shared<platform::TextField>(Rect{});
    // Tagged with the identifier that makeViewWithIdentifier looks up, so the table can hand the
    // field back later.
    field->identifier = m_cellIdentifier;
    field->setBordered(false);
    field->setBezeled(false);
    field->setBackgroundColor(platform::Colour::clear());
    field->setEditable(false);
    // Falls back to the 15-point system font when the named font cannot be had.
    field->setFont(platform::Font::named("Avenir Next", 15).value_or(platform::Font::system(15)));
    return field;
}

void QWList::selectionDidChange()
{
    auto button = m_removeBtn.lock();
    // The button is held weakly; once it is gone there is nothing to update.
    if (!button)
        return;
    button->setHidden(!m_tableView->selectedRow().has_value());
}

void QWList::defineClass()
{
    runtime::Class& cls = defineControlClass<QWList>("QWList", "NSView");
    using runtime::Call;
    auto self = [](const Call& c) -> QWList& { return c.selfAs<QWList>(); };
    // One initialiser serves initialize, init and initWithFrame:. It takes an optional frame, and
    // with none the frame is an empty rect.
    auto init = [self](const Call& c) {
        c.expectArguments(0, 1);
        self(c).initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : Rect{});
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("init", init);
    cls.define("initWithFrame:", init);
    cls.define("setData:", [self](const Call& c) {
        c.expectArguments(1);
        std::vector<std::string> rows;
        // Each element becomes text: text as it is, anything else through toText.
        for (const Value& v : c.arg(0).asList())
            rows.push_back(v.isText() ? v.asText() : v.toText());
        self(c).setData(std::move(rows));
        return c.arg(0);
    });
    cls.define("data", [self](const Call& c) {
        Value list = Value::list();
        for (auto& text : self(c).data())
            list.asList().push(Value(text));
        return list;
    });
    cls.define("setRemoveBtn:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setRemoveBtn(c.arg(0).pointerAs<platform::View>());
        return c.arg(0);
    });
    cls.define("selectedRow", [self](const Call& c) { return Value(self(c).selectedRow()); });
    cls.define("reload", [self](const Call& c) {
        self(c).reload();
        return Value();
    });
    cls.define("setController:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setController(c.arg(0));
        return c.arg(0);
    });
    cls.define("numberOfRowsInTableView:", [self](const Call& c) {
        return Value(static_cast<std::int64_t>(self(c).data().size()));
    });
    cls.define("tableView:objectValueForTableColumn:row:", [self](const Call& c) {
        c.expectArguments(3);
        auto column = c.arg(1).pointerAs<platform::TableColumn>();
        std::int64_t row = c.arg(2).asInteger();
        const auto& data = self(c).data();
        // Answers nil for any other column and for rows outside the data: with 3 texts, rows 0 to
        // 2 answer and row 3 gives nil.
        if (!column || column->identifier != ColumnId || row < 0 || static_cast<size_t>(row) >= data.size())
            return Value();
        return Value(data[row]);
    });
    cls.define("tableView:heightOfRow:", [](const Call&) { return Value(RowHeight); });
    cls.define("tableView:rowViewForRow:", [](const Call& c) {
        c.expectArguments(2);
        auto row = QWListRow::make();
        // A new row view on each request. Even rows are the alternate ones: rows 0 and 2 take the
        // alternate colour, rows 1 and 3 the plain one.
        row->setAlt(c.arg(1).asInteger() % 2 == 0);
        return Value(row);
    });
    cls.define("tableView:viewForTableColumn:row:", [self](const Call& c) {
        c.expectArguments(3);
        // The column argument is not looked at, so every column gets the same kind of cell.
        return Value(self(c).viewForRow(c.arg(2).asInteger()));
    });
    cls.define("tableViewSelectionDidChange:", [self](const Call& c) {
        self(c).selectionDidChange();
        return Value();
    });
}

} // namespace qw::app

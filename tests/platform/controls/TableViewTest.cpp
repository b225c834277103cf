/*
 * Tests TableView against a runtime class defined by selector names, which serves as both its data
 * source and its delegate. The class gives the row count from `data`, a fixed height of 25, cell
 * values from `data`, plain row views and text-field cells reused through the identifier
 * "regular-cell". Cell creation is counted in `made`, and each selection change the delegate hears
 * appends the table's selectedRow to `changes`. The tests reload, then check row layout and cell
 * reuse, selection by click, arrow keys and code, scrolling with alternating row colours, and
 * access by message names.
 */
#include <gtest/gtest.h>

#include "platform/classes/PlatformValues.h"
#include "platform/controls/ControlFixture.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TableView.h"
#include "platform/controls/TextField.h"
#include "platform/foundation/NotificationCenter.h"

using namespace qw::platform;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Value;

// A list like the settings screens': rows of text fields 25 points high, reused by
// identifier, in a scroll view of 200 × 100.
class TableViewTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        auto& rt = Runtime::instance();
        // Each lambda captures the fixture, so a test that reassigns `data` before reloadData gets
        // the new rows.
        auto& cls = rt.defineClass("TableViewTestList", &rt.classNamed("NSObject"));
        cls.define("numberOfRowsInTableView:", [this](const Call&) { return Value(std::int64_t(data.size())); });
        cls.define("tableView:heightOfRow:", [](const Call&) { return Value(25.0); });
        // Argument 2 is the row; data.at throws on a row past the end of `data`.
        cls.define("tableView:objectValueForTableColumn:row:", [this](const Call& c) { return Value(data.at(c.arg(2).asInteger())); });
        cls.define("tableView:rowViewForRow:", [](const Call&) {
            return Value(Runtime::instance().classNamed("NSTableRowView").shared_from_this()).send("alloc").send("init");
        });
        cls.define("tableView:viewForTableColumn:row:", [this](const Call& c) {
            // A nil result means no cell with this identifier is free for reuse, so a new field is
            // built and counted; a reused one keeps its earlier settings.
            Value view = c.arg(0).send("makeViewWithIdentifier:owner:", {Value("regular-cell"), c.self});
            if (view.isNil()) {
                ++made;
                view = Value(Runtime::instance().classNamed("NSTextField").shared_from_this()).send("alloc").send("init");
                view.send("setIdentifier:", {Value("regular-cell")});
                view.send("setEditable:", {Value(false)});
                view.send("setSelectable:", {Value(false)});
                view.send("setBezeled:", {Value(false)});
                view.send("setDrawsBackground:", {Value(false)});
            }
            return view;
        });
        cls.define("tableViewSelectionDidChange:", [this](const Call& c) {
            // Argument 0 is the notification, whose object is the table; -1 is reported when no
            // row is selected.
            changes.push_back(c.arg(0).send("object").send("selectedRow").asInteger());
            return Value();
        });
        list = cls.newInstance().asObject().shared_from_this();
        scroll = std::make_shared<ScrollView>(Rect{50, 50, 200, 100});
        scroll->setBorderType(ScrollView::NoBorder);
        scroll->setHasVerticalScroller(true);
        table = std::make_shared<TableView>();
        scroll->setDocumentView(table);
        table->setDelegate(list);
        table->setDataSource(list);
        // With no header, row i starts at y = 25 * i in the table, so row 2 is at y 50.
        table->setHeaderView(nullptr);
        table->addTableColumn(std::make_shared<TableColumn>("column_one"));
        window->contentView()->addSubview(scroll);
    }
    // The cast holds because the delegate only ever makes NSTextField cells.
    std::string cellText(size_t row) { return std::static_pointer_cast<TextField>(table->viewAtColumn(0, row))->stringValue(); }
    // The window point in the middle of row `row` (which must be in view).
    Point rowPoint(size_t row) { return table->convertPointToView(table->rectOfRow(row).center(), nullptr); }

    std::vector<std::string> data{"news.example", "video.example", "mail.example"};
    std::shared_ptr<qw::runtime::Object> list;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<TableView> table;
    std::vector<std::int64_t> changes;
    int made = 0;
};

TEST_F(TableViewTest, RowsComeFromTheDelegateByNameAndCellsAreReusedByIdentifier)
{
    table->reloadData();
    ASSERT_EQ(table->numberOfRows(), 3u);
    EXPECT_EQ(table->rectOfRow(2), (Rect{0, 50, 200, 25}));
    // Three rows need only 75 points, yet the table is sized to the full 100-point height of the
    // scroll view.
    EXPECT_EQ(table->frame().size, (Size{200, 100})); // it fills the scroll view
    EXPECT_EQ(cellText(1), "video.example");
    // The only column takes the table's width.
    EXPECT_EQ(table->viewAtColumn(0, 0)->frame().size.width, 200 - table->intercellSpacing().width);
    EXPECT_EQ(made, 3);

    data = {"a.example", "b.example"};
    table->reloadData();
    // The two rows reuse cells from the earlier three, so no cell is created.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(table->numberOfRows(), 2u);
    EXPECT_EQ(cellText(0), "a.example");
    data.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 0u);
    // Even with no rows the table still fills the scroll view.
    EXPECT_EQ(table->frame().size.height, 100);
}

TEST_F(TableViewTest, ClicksAndArrowsSelectRowsAndTellTheDelegate)
{
    int posted = 0;
    auto token = NotificationCenter::default_center().add_observer(TableView::SelectionDidChangeNotification, Value(table),
                                                                   [&](const Notification&) { ++posted; });
    table->reloadData();
    EXPECT_FALSE(table->selectedRow());
    click(rowPoint(1)); // on the cell's text field: the row is selected
    EXPECT_EQ(table->selectedRow(), 1u);
    EXPECT_TRUE(table->rowViewAtRow(1)->isSelected());
    EXPECT_EQ(window->firstResponder(), table.get());
    key("", KeyCode::DownArrow);
    // Only the click and the first arrow change the row, so the delegate saw rows 1 and 2 and the
    // notification was posted twice.
    key("", KeyCode::DownArrow); // stays on the last row: no change
    EXPECT_EQ(changes, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(table->rowViewAtRow(1)->isSelected());
    // Selection from code tells nobody; a click below the rows clears the selection.
    table->selectRow(0);
    // With the window's y rising upwards, y 60 lies 10 points above the bottom of the scroll view,
    // which is 90 points down the table and below its 75 points of rows.
    click({100, 60});
    EXPECT_FALSE(table->selectedRow());
    EXPECT_EQ(changes.back(), -1);
    NotificationCenter::default_center().remove_observer(token);
}

TEST_F(TableViewTest, ALongTableScrollsAndDrawsAlternatingRows)
{
    data.clear();
    // Twelve rows of 25 points make 300 points, more than the 100 in view, so the scroller shows.
    for (int i = 0; i < 12; ++i)
        data.push_back("site" + std::to_string(i));
    table->setUsesAlternatingRowBackgroundColors(true);
    table->reloadData();
    EXPECT_TRUE(scroll->isVerticalScrollerShown());
    // Row 0 at the top of the scroll view, row 1 under it in the other colour.
    EXPECT_EQ(pixel(200, 140), 0xffffffu);
    EXPECT_EQ(pixel(200, 115), 0xf4f5f5u);
    wheel({100, 100}, -60);
    EXPECT_EQ(scroll->documentVisibleRect().origin.y, 60);
    // Selecting the last row by key scrolls it into view.
    table->selectRow(3);
    window->makeFirstResponder(table.get());
    // Eight presses take row 3 to row 11; the rest stay on the last row, and the visible rect ends
    // at 12 * 25 = 300.
    for (int i = 0; i < 10; ++i)
        key("", KeyCode::DownArrow);
    EXPECT_EQ(table->selectedRow(), 11u);
    EXPECT_EQ(scroll->documentVisibleRect().maxY(), 300);
}

TEST_F(TableViewTest, TablesByName)
{
    Value t(table);
    t.send("reloadData");
    EXPECT_EQ(t.send("numberOfRows").asInteger(), 3);
    EXPECT_EQ(t.send("selectedRow").asInteger(), -1);
    t.send("selectRowIndexes:byExtendingSelection:", {Value::list({Value(std::int64_t(2))}), Value(false)});
    EXPECT_EQ(t.send("selectedRow").asInteger(), 2);
    EXPECT_EQ(t.send("selectedRowIndexes").asList().size(), 1u);
    EXPECT_TRUE(t.send("headerView").isNil());
    auto fresh = std::make_shared<TableView>();
    Value freshValue(fresh);
    // A freshly made table has a header view until one is set to nil.
    EXPECT_EQ(freshValue.send("headerView").pointerAs<View>(), fresh->headerView());
    freshValue.send("setHeaderView:", {Value()});
    EXPECT_EQ(fresh->headerView(), nullptr);
    EXPECT_EQ(t.send("tableColumns").asList().at(0).send("identifier").asText(), "column_one");
    EXPECT_EQ(t.send("columnWithIdentifier:", {Value("column_one")}).asInteger(), 0);
    EXPECT_EQ(t.send("columnWithIdentifier:", {Value("nope")}).asInteger(), -1);
    // A title set through the column's header cell becomes the column's title.
    t.send("tableColumns").asList().at(0).send("headerCell").send("setStringValue:", {Value("Sites")});
    EXPECT_EQ(table->tableColumns()[0]->title, "Sites");
    // Selection sent by name does not reach the delegate.
    EXPECT_TRUE(changes.empty());
}

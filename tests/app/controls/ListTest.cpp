/*
 * Tests the list control from the settings screen: a scrolling table that fills the list, rows
 * built from strings by setData:, rows that alternate by index, and a remove button shown only
 * while a row is selected. The fixture makes the list by name with no frame, adds it, then sets
 * the frame 20, 100, 350, 162, and adds a remove view. setData builds a runtime list of strings,
 * sends setData: and lays out the window; row fetches a row view as a list row.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWList.h"
#include "app/controls/QWListRow.h"
#include "app/controls/QWScrollView.h"
#include "app/controls/QWTableView.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/List.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class ListTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // As the settings screen makes it: by name, without a frame, then placed.
        Value made = runtime::Runtime::instance().classNamed("QWList").newInstance();
        // The list is made with no frame and the frame is set only after it is added, which leaves
        // the table's column at width 0.
        list = made.pointerAs<QWList>();
        window->contentView()->addSubview(list);
        list->setFrame({20, 100, 350, 162});
        remove = std::make_shared<platform::View>(Rect{400, 100, 80, 28});
        window->contentView()->addSubview(remove);
    }
    void setData(std::initializer_list<const char*> texts)
    {
        Value rows = Value::list();
        for (auto* t : texts)
            rows.asList().push(Value(t));
        Value(list).send("setData:", {rows});
        // Laying out after the data is set makes the row views and frames checked next current.
        window->layoutIfNeeded();
    }
    std::shared_ptr<QWListRow> row(size_t i)
    {
        return std::dynamic_pointer_cast<QWListRow>(list->tableView()->rowViewAtRow(i));
    }
    std::shared_ptr<QWList> list;
    std::shared_ptr<platform::View> remove;
};

TEST_F(ListTest, ANewListIsAnEmptyScrollingTableFillingIt)
{
    window->layoutIfNeeded();
    EXPECT_EQ(list->tableView()->numberOfRows(), 0u);
    EXPECT_TRUE(list->scrollView()->hasVerticalScroller());
    EXPECT_EQ(list->tableView()->headerView(), nullptr);
    EXPECT_EQ(list->scrollView()->frame(), (Rect{0, 0, 350, 162}));
    // After a resize and layout, the scroll view again fills the whole list.
    list->setFrame({20, 100, 300, 120});
    window->layoutIfNeeded();
    EXPECT_EQ(list->scrollView()->frame(), (Rect{0, 0, 300, 120}));
    EXPECT_EQ(list->tableView()->tableColumns().at(0)->identifier, "column_one");
    EXPECT_EQ(list->tableView()->tableColumns().at(0)->width, 0) << "made without a frame";
}

TEST_F(ListTest, RowsAlternateByIndexAndShowTheirText)
{
    setData({"facebook.com", "news.ycombinator.com", "reddit.com"});
    ASSERT_EQ(list->tableView()->numberOfRows(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Rows 0 and 2 are alternate and row 1 is not; every row is 25 high.
        EXPECT_EQ(row(i)->alt(), i % 2 == 0);
        EXPECT_EQ(list->tableView()->rectOfRow(i).height(), 25);
    }
    auto cell = list->tableView()->viewAtColumn(0, 1);
    EXPECT_EQ(cell->send("stringValue"), Value("news.ycombinator.com"));
    EXPECT_EQ(cell->identifier, "regular-cell");
    // Row 0 at the top of the list: window y 262 - 25 .. 262.
    EXPECT_EQ(pixel(300, 250), 0xf7fbedu);
    // The list's top is 100 + 162 = 262, so y 225 falls in row 1, 212 .. 237, which is not
    // alternate.
    EXPECT_EQ(pixel(300, 225), 0xffffffu);

    setData({"facebook.com", "reddit.com"});
    // New data recomputes the alternating state from each row's index.
    EXPECT_TRUE(row(0)->alt());
    EXPECT_FALSE(row(1)->alt());
    setData({});
    EXPECT_EQ(list->tableView()->numberOfRows(), 0u);
}

TEST_F(ListTest, TheRemoveButtonShowsOnlyWhileARowIsSelected)
{
    setData({"a.com", "b.com", "c.com"});
    Value(list).send("setRemoveBtn:", {Value(remove)});
    EXPECT_TRUE(remove->isHidden());

    // 262 - 37 = 225 lies in row 1.
    click({100, 262 - 37});
    EXPECT_EQ(Value(list).send("selectedRow"), Value(std::int64_t(1)));
    EXPECT_FALSE(remove->isHidden());
    // The selected row is the green to its corners.
    Rect r = row(1)->convertRectToView(row(1)->bounds(), nullptr);
    EXPECT_EQ(r.height(), 25);
    EXPECT_EQ(pixel(int(r.minX()), int(r.minY())), 0x869079u);
    EXPECT_EQ(pixel(int(r.maxX()) - 1, int(r.maxY()) - 1), 0x869079u);
    EXPECT_EQ(pixel(int(r.minX()), int(r.maxY()) - 1), 0x869079u);

    list->setRemoveBtn(remove);
    EXPECT_TRUE(remove->isHidden()) << "handing the button over hides it, selection or not";
    // 262 - 12 = 250 lies in row 0, and selecting it shows the button again.
    click({100, 262 - 12});
    EXPECT_FALSE(remove->isHidden());

    // A shorter list without the selected row: nothing selected, Remove hidden.
    click({100, 262 - 62});
    // 262 - 62 = 200 lies in row 2, 187 .. 212.
    EXPECT_EQ(list->selectedRow(), 2);
    setData({"a.com", "b.com"});
    // Data too short for the selected index clears the selection to -1.
    EXPECT_EQ(list->selectedRow(), -1);
    EXPECT_TRUE(remove->isHidden());
}

TEST_F(ListTest, TheSelectionShapeFollowsTheHighlightStyle)
{
    setData({"a.com", "b.com"});
    auto r = row(0);
    // Rows use the regular highlight style, which gives the rectangular selection shape checked
    // above.
    EXPECT_EQ(r->selectionHighlightStyle(), platform::TableRowView::HighlightRegular);
}

} // namespace

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/TableColumn.h"
#include "platform/controls/TableRowView.h"
#include "platform/graphics/Colour.h"
#include "platform/views/View.h"

namespace qw::platform {

// A view-based table, usually the document of a scroll view. Its data source and
// delegate are objects of the object model asked by name:
//   numberOfRowsInTableView:                  how many rows (0 without a data source)
//   tableView:viewForTableColumn:row:         the cell view of a row's column
//   tableView:rowViewForRow:                  the row view (a plain one otherwise)
//   tableView:heightOfRow:                    a row's height (rowHeight otherwise)
//   tableView:shouldSelectRow:                whether a click may select a row
//   tableViewSelectionDidChange:              after the user changed the selection, or a
//                                             reload dropped the selected row
// (the last also goes to the default centre as NSTableViewSelectionDidChangeNotification).
// Cell views carry an identifier; reloadData puts the ones it takes down into a reuse
// queue that makeViewWithIdentifier hands out again. The table is flipped: row 0 on top.
class TableView : public View {
public:
    static constexpr const char* SelectionDidChangeNotification = "NSTableViewSelectionDidChangeNotification";

    explicit TableView(Rect frame = {});
    explicit TableView(runtime::Class& cls, Rect frame = {});

    void addTableColumn(const std::shared_ptr<TableColumn>& column);
    void removeTableColumn(const TableColumn& column);
    const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return m_columns; }

    std::shared_ptr<runtime::Object> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<runtime::Object>& d) { m_dataSource = d; }
    std::shared_ptr<runtime::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<runtime::Object>& d) { m_delegate = d; }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h);
    Size intercellSpacing() const { return m_spacing; }
    void setIntercellSpacing(Size s);
    bool usesAlternatingRowBackgroundColors() const { return m_alternating; }
    void setUsesAlternatingRowBackgroundColors(bool on);
    // The two colours of alternating rows, even rows first.
    static Colour alternatingColour(size_t row);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);
    // The table draws no header: the header view is kept for the program to read or
    // remove, never shown.
    const std::shared_ptr<View>& headerView() const { return m_headerView; }
    void setHeaderView(std::shared_ptr<View> view) { m_headerView = std::move(view); }
    int selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(int style);
    bool allowsEmptySelection() const { return m_allowsEmpty; }
    void setAllowsEmptySelection(bool on) { m_allowsEmpty = on; }

    // Asks the data source and delegate again for every row.
    void reloadData();
    size_t numberOfRows() const { return m_rows.size(); }
    Rect rectOfRow(size_t row) const;
    std::optional<size_t> rowAtPoint(Point inTable) const;
    std::shared_ptr<TableRowView> rowViewAtRow(size_t row) const;
    std::shared_ptr<View> viewAtColumn(size_t column, size_t row) const;
    // A view from the reuse queue with that identifier, or null.
    std::shared_ptr<View> makeViewWithIdentifier(const std::string& identifier);
    void scrollRowToVisible(size_t row);

    std::optional<size_t> selectedRow() const { return m_selected; }
    // Selects from code: no delegate callback.
    void selectRow(std::optional<size_t> row);

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    View* hitTest(Point point) override;
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    void frameDidChange(const Rect& oldFrame) override;
    void viewDidMoveToSuperview() override { tile(); }
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    struct Row {
        std::shared_ptr<TableRowView> view;
        std::vector<std::shared_ptr<View>> cells;
        double y = 0;
        double height = 0;
    };
    // A change the user made: asks shouldSelectRow, selects and announces.
    void userSelects(std::optional<size_t> row);
    void tile();
    double columnX(size_t column) const;
    double columnWidth(size_t column) const;
    runtime::Value ask(const std::shared_ptr<runtime::Object>& who, const char* operation,
                       std::initializer_list<runtime::Value> args) const;

    std::vector<std::shared_ptr<TableColumn>> m_columns;
    std::weak_ptr<runtime::Object> m_dataSource;
    std::weak_ptr<runtime::Object> m_delegate;
    double m_rowHeight = 17;
    Size m_spacing{3, 2};
    bool m_alternating = false;
    Colour m_background = Colour::white();
    std::shared_ptr<View> m_headerView = std::make_shared<View>();
    int m_highlightStyle = TableRowView::HighlightRegular;
    bool m_allowsEmpty = true;
    std::vector<Row> m_rows;
    std::multimap<std::string, std::shared_ptr<View>> m_reuse;
    std::optional<size_t> m_selected;
};

} // namespace qw::platform

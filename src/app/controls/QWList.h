#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/views/View.h"
#include "runtime/Value.h"

namespace qw::app {

class QWScrollView;
class QWTableView;

// A one-column list of texts in a scroll view: rows 25 points high in alternating
// colours, and a remove button that shows only while a row is selected. The list is its
// table's data source and delegate, by name.
class QWList : public platform::View {
public:
    explicit QWList(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWList> make(platform::Rect frame = {});
    static void defineClass();

    // What initWithFrame: does beyond the view's own initialisation.
    void initWithFrame(platform::Rect frame);

    void setData(std::vector<std::string> data);
    const std::vector<std::string>& data() const { return m_data; }
    // Keeps the view and hides it at once, whatever the selection.
    void setRemoveBtn(const std::shared_ptr<platform::View>& button);
    // The table's selected row, -1 when none.
    std::int64_t selectedRow() const;
    // Selects `row` from code and scrolls it into view; the remove button follows the
    // selection. A row the list does not have selects none.
    void selectRow(std::int64_t row);
    // The same without scrolling: the rows under a still pointer stay where they are.
    void selectRowInPlace(std::int64_t row);
    void reload();
    void setController(runtime::Value controller) { m_controller = std::move(controller); }

    const std::shared_ptr<QWScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<QWTableView>& tableView() const { return m_tableView; }

    // The table's questions.
    std::shared_ptr<platform::View> viewForRow(std::int64_t row);
    void selectionDidChange();

private:
    void initViews();
    void configureViews();
    void placeViews();
    void constrainViews();

    std::vector<std::string> m_data;
    std::weak_ptr<platform::View> m_removeBtn;
    std::shared_ptr<QWScrollView> m_scrollView;
    std::shared_ptr<QWTableView> m_tableView;
    std::string m_cellIdentifier;
    runtime::Value m_controller;
};

} // namespace qw::app

#pragma once

#include <memory>

#include "app/screens/tasklist/TaskListHolder.h"
#include "lib/layout/Layout.h"
#include "runtime/Time.h"

namespace qw::layout {
class Constraint;
}

namespace qw::app {

class QWTaskListDatePicker;
class QWTaskListView;

// The plan screen's floating list, shown in a hint box under the panel: a title, the
// day picker and a "small" task list. It passes its rows' requests to the plan screen
// and sizes the box to 45 points plus the list after every load. A new one is made at
// every switch to the plan screen.
class QWTaskListLayoutView : public layout::Layout, public TaskListHolder {
public:
    explicit QWTaskListLayoutView(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void title_style();
    void picker_style();
    void task_list_style();

    // Hands the picker and the list their constraints; called once the view is built.
    void connectConstraints();
    void setController(const std::shared_ptr<runtime::Object>& controller) { m_controller = controller; }
    void setParent(runtime::Value box) { m_parent = std::move(box); }
    void setPlanningDate(const runtime::Time& date);
    void setDateValue(const runtime::Time& date, bool past = false);

    void editTask(Task task) override;
    void prepareTask(Task task) override;
    void updateTaskList() override;
    void showChangeNotSaved(const std::string& text) override;
    void updatePanelHeight() override;

    std::shared_ptr<QWTaskListView> taskList();
    std::shared_ptr<QWTaskListDatePicker> picker();
    // Largest list: whole 90-point steps of half the main screen, 40 points each, less 20.
    static double maxListHeight(double screenHeight);

private:
    TaskListHolder* controller() const;

    std::weak_ptr<runtime::Object> m_controller;
    runtime::Value m_parent = runtime::Value(false);
    std::shared_ptr<layout::Constraint> m_iconLeft;
    std::shared_ptr<layout::Constraint> m_heightCnsrt;
};

} // namespace qw::app

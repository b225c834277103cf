#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/QWBox.h"
#include "app/day/Task.h"
#include "runtime/Value.h"

namespace qw::platform {
class LayoutConstraint;
class TextView;
class TrackingArea;
}

namespace qw::app {

class QWButton;
class QWIconButton;
class QWTaskListView;
class QWTaskStatusCircle;
class TaskListHolder;

// One task of a list. "default" rows (home): the status circle, the name in 20 points,
// a timer button shown while pointed at, and a hint box with the task's actions and why.
// "small" rows (the plan screen's list): a smaller circle, the name in 16 points, and
// "Edit" and "Delete" for the planned day or "Add Again" for another. The circle toggles
// the task; an open task can be dragged to a new place. Every change goes to the store
// and the list is reloaded, so a row never changes state in place.
class QWTaskRowView : public QWBox {
public:
    explicit QWTaskRowView(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWTaskRowView> make(platform::Rect frame);
    static void defineClass();
    void initWithFrame(platform::Rect frame);

    void setController(const std::shared_ptr<runtime::Object>& holder) { m_controller = holder; }
    TaskListHolder* holder() const;
    void setTaskList(const std::shared_ptr<QWTaskListView>& list) { m_taskList = list; }
    std::shared_ptr<QWTaskListView> taskList() const { return m_taskList.lock(); }
    const std::string& style() const { return m_style; }
    void setStyle(std::string style) { m_style = std::move(style); }
    void setActiveDate(std::string day) { m_activeDate = std::move(day); }
    void setPlanningDate(std::string day) { m_planningDate = std::move(day); }
    const std::string& activeDate() const { return m_activeDate; }
    const std::string& planningDate() const { return m_planningDate; }
    // Empties the views and constraints and takes the task.
    void setTask(Task task);
    const std::optional<Task>& task() const { return m_task; }

    // Makes the subviews, grows the row for a long name, places the subviews.
    void drawTask();
    void setTop(double y);
    void updateViewConstraints();
    void setStatusOpacity();
    // The hint box beside the row: the task's actions and why, as they are written.
    void showFloat();
    // Hides the row's hint box, if it shows one: a row taken out of its list takes its
    // hint with it (no exit event follows a removal).
    void hideFloat();
    static std::string hintText(const Task& task);

    void changeStatus_action();
    void start_worksession_action();
    void edit_action();
    void delete_action();
    void add_action();

    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseMoved(const platform::Event&) override { }
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseDown(const platform::Event&) override { }

    const std::shared_ptr<platform::TextView>& taskName() const { return m_taskName; }
    const std::shared_ptr<QWTaskStatusCircle>& statusButton() const { return m_statusButton; }
    const std::shared_ptr<QWIconButton>& timerButton() const { return m_timerButton; }
    const std::shared_ptr<QWButton>& editButton() const { return m_editButton; }
    const std::shared_ptr<QWButton>& deleteButton() const { return m_deleteButton; }
    const std::shared_ptr<QWButton>& addButton() const { return m_addButton; }
    const runtime::Value& floatBox() const { return m_float; }

private:
    // Runs a change of the row's task; when it is not stored (refused, or an error such
    // as a full disk) the list is loaded again and the holder says why. True when stored.
    bool storeOrSay(const std::function<bool()>& change);
    void drawStatusButton();
    void drawWorkSessionButton();
    void drawEditButtons();
    void addAConstraint(const std::string& format, std::uint64_t options);
    std::shared_ptr<QWButton> makeSmallButton(platform::Rect frame, const std::string& title, const char* action);

    std::optional<Task> m_task;
    std::string m_style;
    std::string m_activeDate;
    std::string m_planningDate;
    std::weak_ptr<runtime::Object> m_controller;
    std::weak_ptr<QWTaskListView> m_taskList;
    std::map<std::string, std::shared_ptr<platform::View>, std::less<>> m_views;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_addedConstraints;
    runtime::Value m_float = runtime::Value(false);
    std::shared_ptr<platform::TrackingArea> m_tracking;
    std::shared_ptr<platform::TextView> m_taskName;
    double m_nameHeight = 40;
    std::shared_ptr<QWTaskStatusCircle> m_statusButton;
    std::shared_ptr<QWIconButton> m_timerButton;
    std::shared_ptr<QWButton> m_editButton;
    std::shared_ptr<QWButton> m_deleteButton;
    std::shared_ptr<QWButton> m_addButton;
};

} // namespace qw::app

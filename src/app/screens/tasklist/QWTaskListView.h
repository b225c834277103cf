#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/day/Task.h"
#include "platform/views/View.h"

namespace qw::layout {
class Constraint;
}
namespace qw::platform {
class ScrollView;
}

namespace qw::app {

class QWBox;
class QWTaskRowView;
class TaskListHolder;

// The scrollable list of one day's tasks: one row per task from the top in the stored
// order (alternating fills), a fixed box when the day has none, as high as its content
// up to a maximum set by its holder. Another day starts at the top; the day shown loaded
// again (after a tick, a move, a delete, a save or a refused change) keeps the place it
// was scrolled to: a tick never scrolls after the task it moved, and only a task dropped
// wholly out of sight is scrolled into view. While a row
// is dragged it shows the drop line under the slot the pointer is over and remembers
// the place the task is to take; when a row's toggle leaves no task open it shows the
// all-done screen.
class QWTaskListView : public platform::View {
public:
    static constexpr double rowWidth = 590;
    static constexpr double emptyHeight = 120;

    explicit QWTaskListView(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWTaskListView> make(platform::Rect frame = {});
    static void defineClass();
    // Makes the scroll view, its content view and the drop line with the frame given.
    void initWithFrame(platform::Rect frame);

    TaskListHolder* holder() const;
    // The holder: an object of the program that is a TaskListHolder (kept weakly).
    void setController(const std::shared_ptr<runtime::Object>& holder);
    const std::string& style() const { return m_style; }
    void setStyle(std::string style) { m_style = std::move(style); }
    double maxHeight() const { return m_maxHeight; }
    void setMaxHeight(double height) { m_maxHeight = height; }
    void setHeightCnsrt(std::shared_ptr<layout::Constraint> constraint) { m_heightCnsrt = std::move(constraint); }
    // The planned day: the day text of the time, handed to every row.
    void setPlanningDate(const runtime::Time& date);
    const std::optional<std::string>& planningDate() const { return m_planningDate; }

    // Loads and draws a day (today when none), then tells the holder. Another day than
    // the one shown starts at the top; the one shown keeps its distance scrolled from the
    // top, as far as the rows now reach.
    void loadTasks(std::optional<std::string> day = std::nullopt);
    // The shown day again, where it was scrolled to; when the row of the task `moved` (its
    // id) is then wholly out of sight, it is scrolled just far enough to be whole in view.
    void refresh(const runtime::Value& moved = runtime::Value());
    // The height the holder gives the list: the content up to the maximum; 121 for an
    // empty day.
    double getHeight() const;
    void updateFrame();
    void scrollTop();
    // How far the list is scrolled down from the top of its rows, and scrolling there
    // (kept within the rows).
    double scrolledFromTop() const;
    void scrollFromTop(double distance);
    // When no part of the row of the task with this id is in sight, scrolls as little as
    // makes it whole in view (its top when it is higher than the list). A row partly in
    // sight stays where it is: it may be the one under the pointer.
    void scrollToTask(const runtime::Value& id);

    // The slot under a point of the content view: the row whose frame holds it, the top
    // row above the content, the bottom row below it. When the slot's task is open the
    // drop line shows where the dragged row's task will land (along the slot row's upper
    // edge when the task comes from below it, else along its lower edge) and the slot is
    // remembered; over a done task the line goes and the last slot stays.
    std::optional<std::int64_t> moveDragDropLine(double y, const QWTaskRowView& dragged);
    void hideDragDropLine();
    // All-done screen when no task of the day is open, else a reload that keeps the
    // place: the rows above the toggled task stay, those below it move up by one, and the
    // list does not follow the task to where it went.
    void checkTaskCompletion();

    const std::shared_ptr<platform::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<QWBox>& dragDropLine() const { return m_dragDropLine; }
    std::optional<std::int64_t> lastDragDropVal() const { return m_lastDragDropVal; }
    void setLastDragDropVal(std::optional<std::int64_t> value) { m_lastDragDropVal = value; }
    // Whether one of the rows is being dragged: no hint box shows meanwhile.
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    const std::vector<std::shared_ptr<QWTaskRowView>>& taskViews() const { return m_taskViews; }
    const std::vector<Task>& tasks() const { return m_tasks; }
    const std::optional<std::string>& activeDate() const { return m_activeDate; }
    double totalHeight() const { return m_totalHeight; }

private:
    void clearTasks();
    void drawTasks();
    void addTasks();

    std::string m_style = "default";
    std::optional<std::int64_t> m_lastDragDropVal;
    bool m_dragging = false;
    std::vector<std::shared_ptr<QWTaskRowView>> m_taskViews;
    double m_totalHeight = 0;
    std::optional<std::string> m_planningDate;
    double m_maxHeight = 400;
    std::shared_ptr<platform::View> m_contentView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<QWBox> m_dragDropLine;
    std::optional<std::string> m_activeDate;
    std::vector<Task> m_tasks;
    // The layout that made it keeps it: the constraint holds this view.
    std::weak_ptr<layout::Constraint> m_heightCnsrt;
    std::weak_ptr<runtime::Object> m_holder;
};

} // namespace qw::app

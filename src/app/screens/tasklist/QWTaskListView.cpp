/*
 * Shows one day's tasks as rows inside a scroll view that fills this view, with a content view as
 * the scroll view's document. loadTasks reads the day's records from Globals::op; drawTasks builds
 * one row per task and sums their heights; addTasks stacks the rows down from the top of the
 * unflipped content; updateFrame sizes the content and the scroll view and sets the height
 * constraint. The scroll place is then restored or reset, and the holder is told. While a row is
 * dragged, moveDragDropLine maps a y to a slot and places the drop line. defineClass exposes the
 * methods as runtime selectors.
 */
#include "app/screens/tasklist/QWTaskListView.h"

#include <algorithm>

#include "app/Globals.h"
#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "app/controls/QWBox.h"
#include "app/controls/QWButton.h"
#include "app/day/Op.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/TaskListHolder.h"
#include "app/shell/PanelController.h"
#include "lib/layout/Constraint.h"
#include "lib/model/SQLScope.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TextField.h"
#include "platform/graphics/Font.h"
#include "platform/views/VisualFormat.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Colour;
using platform::Rect;
using runtime::Call;
using runtime::Value;

namespace {

using palette_detail::rgb;

} // namespace

QWTaskListView::QWTaskListView(runtime::Class& cls, Rect frame) : platform::View(cls, frame) { }

std::shared_ptr<QWTaskListView> QWTaskListView::make(Rect frame)
{
    auto list = makeControl<QWTaskListView>("QWTaskListView", frame);
    list->initWithFrame(frame);
    return list;
}

void QWTaskListView::initWithFrame(Rect frame)
{
    setFrame(frame);
    // Both views start with the list's frame; updateFrame later sets the content view's real
    // height.
    m_scrollView = std::make_shared<platform::ScrollView>(frame);
    m_contentView = std::make_shared<platform::View>(frame);
    m_scrollView->setDocumentView(m_contentView);
    m_scrollView->setHasVerticalScroller(true);
    m_scrollView->setHasHorizontalScroller(false);
    m_scrollView->setBorderType(0);
    m_scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_scrollView);
    // A 2-high line as wide as a row. It joins the content view only in moveDragDropLine.
    m_dragDropLine = QWBox::make({ 0, 0, rowWidth, 2 });
    m_dragDropLine->setFillColor(rgb(134, 144, 121, 0.4));
    // The scroll view fills the list.
    const platform::VisualFormat::Views views { { "scroll_view", m_scrollView }, { "superview", sharedFromThis() } };
    addConstraints(platform::VisualFormat::constraints("|[scroll_view]|", 0, {}, views));
    addConstraints(platform::VisualFormat::constraints("V:|[scroll_view]|", platform::VisualFormat::AlignAllTop, {}, views));
}

TaskListHolder* QWTaskListView::holder() const
{
    auto object = m_holder.lock();
    // Null when the holder is gone or is not a TaskListHolder, so each caller checks it.
    return dynamic_cast<TaskListHolder*>(object.get());
}

void QWTaskListView::setController(const std::shared_ptr<runtime::Object>& holder) { m_holder = holder; }

void QWTaskListView::setPlanningDate(const runtime::Time& date)
{
    // Rows that exist now get the day text here; drawTasks hands it to rows made later.
    m_planningDate = Op::dayText(date);
    for (auto& row : m_taskViews)
        row->setPlanningDate(*m_planningDate);
}

void QWTaskListView::loadTasks(std::optional<std::string> day)
{
    const std::string shown = day ? *day : Op::today();
    // The same day again keeps the place a person scrolled to; another day starts at its top.
    std::optional<double> place;
    // The place is read before clearTasks and drawTasks change the content height, and it is
    // compared with the day shown before this load.
    if (m_activeDate == shown)
        place = scrolledFromTop();
    clearTasks();
    m_activeDate = shown;
    m_tasks.clear();
    // With no op the task list stays empty, and drawTasks shows the empty box.
    if (auto& op = Globals::op()) {
        op->getTasksForDay(*m_activeDate).each([this](const Value& record) { m_tasks.emplace_back(record); });
    }
    // This order matters: drawTasks sums the heights that addTasks needs to place the rows.
    drawTasks();
    addTasks();
    if (place)
        scrollFromTop(*place);
    else
        scrollTop();
    // The holder is told last, so it reads the height after updateFrame has run.
    if (auto* h = holder())
        h->updatePanelHeight();
}

void QWTaskListView::refresh(const Value& moved)
{
    // Reloading the same day keeps the scroll place; only then is the moved task's row checked.
    loadTasks(m_activeDate);
    if (!moved.isNil())
        scrollToTask(moved);
}

void QWTaskListView::clearTasks()
{
    for (auto& row : m_taskViews) {
        row->hideFloat();
        row->removeFromSuperview();
    }
}

void QWTaskListView::drawTasks()
{
    setTranslatesAutoresizingMaskIntoConstraints(false);
    // A copy of the subview list, so removing views does not disturb the loop.
    const auto subviews = m_contentView->subviews();
    for (const auto& view : subviews)
        view->removeFromSuperview();
    m_taskViews.clear();
    m_totalHeight = 0;
    if (!m_tasks.empty()) {
        const bool small = m_style == "small";
        for (const Task& task : m_tasks) {
            const double index = static_cast<double>(m_taskViews.size());
            // The small style gives every row a 40-high frame at y 0. The default style stacks
            // 50-high frames, e.g. index 2 at y 100. addTasks sets the final positions in both
            // cases.
            const Rect frame = small ? Rect { 0, 0, rowWidth, 40 } : Rect { 0, index * 50, rowWidth, 50 };
            auto row = QWTaskRowView::make(frame);
            row->setController(m_holder.lock());
            row->setTaskList(std::static_pointer_cast<QWTaskListView>(sharedFromThis()));
            row->setStyle(m_style);
            // Rows 0, 2, 4 and so on get the first fill.
            row->setFillColor(m_taskViews.size() % 2 == 0 ? rgb(242, 244, 238) : rgb(250, 252, 246));
            row->setBorderType(platform::Box::NoBorder);
            row->setActiveDate(*m_activeDate);
            // When no planning date is set, an empty string is handed over.
            row->setPlanningDate(m_planningDate.value_or(std::string()));
            row->setTitle("");
            row->setTask(task);
            row->setBoxType(platform::Box::Custom);
            row->drawTask();
            m_taskViews.push_back(row);
        }
        for (const auto& row : m_taskViews)
            m_totalHeight += row->frame().height();
    } else {
        auto box = QWBox::make({ 0, 0, rowWidth, emptyHeight });
        box->setFillColor(rgb(250, 250, 250));
        auto label = std::make_shared<platform::TextField>(Rect { 20, 30, rowWidth, 50 });
        label->setBordered(false);
        label->setBezeled(false);
        label->setDrawsBackground(false);
        label->setBackgroundColor(Colour::clear());
        label->setEditable(false);
        label->setSelectable(false);
        // Falls back to the bold system font when the named font is unavailable.
        label->setFont(platform::Font::named("Avenir Next Bold", 20).value_or(platform::Font::boldSystem(20)));
        label->setStringValue("You haven't planned any tasks.");
        label->setAlignment(platform::TextAlignment::Center);
        label->setTextColor(rgb(190, 190, 190));
        box->addSubview(label);
        m_contentView->addSubview(box);
        // The empty box counts as the content height, so getHeight adds 1 to it.
        m_totalHeight = emptyHeight;
    }
    updateFrame();
}

void QWTaskListView::addTasks()
{
    double sum = 0;
    for (auto& row : m_taskViews) {
        sum += row->frame().height();
        // The content is unflipped, so the first row is placed highest. For three 50-high rows and
        // a total of 150, the values passed are 100, 50 and 0.
        row->setTop(m_totalHeight - sum);
        m_contentView->addSubview(row);
    }
}

double QWTaskListView::getHeight() const
{
    if (m_tasks.empty())
        return m_totalHeight + 1;
    // For example, ten 50-high rows (500) with a maximum of 400 give 400.
    return std::min(m_totalHeight, m_maxHeight);
}

void QWTaskListView::updateFrame()
{
    // Without a constraint, only the edit buttons below are redisplayed.
    if (auto heightCnsrt = m_heightCnsrt.lock()) {
        // Before its first layout pass the list has no width yet: its rows' width stands in.
        const double width = frame().width() > 0 ? frame().width() : rowWidth;
        m_contentView->setFrame({ 0, 0, width, m_totalHeight });
        const double visible = m_totalHeight < m_maxHeight ? m_totalHeight : m_maxHeight;
        m_scrollView->setFrame({ 0, 0, width, visible });
        // The constraint carries the visible height into the layout of whatever holds the list.
        heightCnsrt->equals(Value(visible));
    }
    for (auto& row : m_taskViews) {
        if (auto button = row->editButton())
            button->setNeedsDisplay();
    }
}

void QWTaskListView::scrollTop()
{
    const double top = m_contentView->frame().maxY();
    // Scrolls to the content's top minus the visible height. For content 500 high with 400
    // visible, y is 100 and the top 400 points show; short content clamps to 0.
    m_scrollView->scrollToPoint({ 0, std::max(0.0, top - m_scrollView->documentVisibleRect().height()) });
    // The scroller shows only when the content is taller than the maximum.
    m_scrollView->setHasVerticalScroller(m_totalHeight > m_maxHeight);
}

double QWTaskListView::scrolledFromTop() const
{
    // The content is not flipped: the scroll position counts from its bottom.
    const Rect visible = m_scrollView->documentVisibleRect();
    // For example, content 500 high with the visible rect spanning y 50 to 450 is 50 scrolled from
    // the top.
    return std::max(0.0, m_contentView->frame().maxY() - visible.maxY());
}

void QWTaskListView::scrollFromTop(double distance)
{
    const double visible = m_scrollView->documentVisibleRect().height();
    const double top = m_contentView->frame().maxY();
    // A negative distance counts as 0, and a distance past the rows clamps to 0, the bottom. For
    // example, top 500, visible 400 and distance 50 give y 50.
    m_scrollView->scrollToPoint({ 0, std::max(0.0, top - visible - std::max(0.0, distance)) });
    m_scrollView->setHasVerticalScroller(m_totalHeight > m_maxHeight);
}

void QWTaskListView::scrollToTask(const Value& id)
{
    const auto row = std::find_if(m_taskViews.begin(), m_taskViews.end(),
        [&](const auto& view) { return view->task() && !view->task()->id().isNil() && view->task()->id() == id; });
    if (row == m_taskViews.end())
        return;
    const Rect frame = (*row)->frame();
    const double visible = m_scrollView->documentVisibleRect().height();
    const double top = m_contentView->frame().maxY();
    const double from = scrolledFromTop();
    // Distances from the top of the content: the row's and the visible part's.
    const double rowTop = top - frame.maxY();
    // For example, content 500 high with the row at y 300 to 350 gives rowTop 150 and rowBottom
    // 200.
    const double rowBottom = top - frame.minY();
    if (rowBottom > from && rowTop < from + visible)
        return;
    if (rowTop < from || frame.height() > visible)
        scrollFromTop(rowTop);
    else if (rowBottom > from + visible)
        scrollFromTop(rowBottom - visible);
}

std::optional<std::int64_t> QWTaskListView::moveDragDropLine(double y, const QWTaskRowView& dragged)
{
    // The number of tasks is the store's at this moment; the rows are the last load's.
    std::int64_t count = 0;
    if (m_activeDate && Globals::op())
        count = Globals::op()->getTasksForDay(*m_activeDate).count();
    // Capped at the row count, so every index below stays inside both m_taskViews and m_tasks,
    // which drawTasks fills one for one.
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(m_taskViews.size()));
    if (count < 1) {
        hideDragDropLine();
        return std::nullopt;
    }
    // The slot from the rows' real frames, counted from the top.
    std::int64_t index = count - 1;
    bool aboveTop = false;
    // In the unflipped content, a y at or above the first row's top maps to slot 0.
    if (y >= m_taskViews.front()->frame().maxY()) {
        index = 0;
        aboveTop = true;
    } else {
        for (std::int64_t i = 0; i < count; ++i) {
            // The rows descend, so the first row whose bottom is at or below y is the row under
            // the pointer. If none qualifies, y is below the rows and the last slot is kept.
            if (y >= m_taskViews[static_cast<std::size_t>(i)]->frame().minY()) {
                index = i;
                break;
            }
        }
    }
    const auto& row = m_taskViews[static_cast<std::size_t>(index)];
    // Over a done task, the line goes and m_lastDragDropVal keeps its earlier value.
    if (m_tasks[static_cast<std::size_t>(index)].status() != Task::not_done) {
        hideDragDropLine();
        return std::nullopt;
    }
    // The task takes the slot's place and the tasks between shift towards its old one: a
    // task from below lands above the slot's row, a task from above below it. The line
    // marks that edge.
    const auto from = std::find_if(m_taskViews.begin(), m_taskViews.end(), [&](const auto& view) { return view.get() == &dragged; });
    // A dragged row that is not in the list counts as not coming from below, so the line goes
    // along the lower edge.
    const bool fromBelow = from != m_taskViews.end() && index < from - m_taskViews.begin();
    // Subtracting the line's 2-point height puts it just inside the row's top edge or just under
    // its bottom edge. A bottom row at y 0 would give -2, which is clamped to 1.
    double lineY = (aboveTop || fromBelow ? row->frame().maxY() : row->frame().minY()) - 2;
    if (lineY < 0)
        lineY = 1;
    Rect line = m_dragDropLine->frame();
    line.origin.y = lineY;
    m_dragDropLine->setFrame(line);
    m_dragDropLine->removeFromSuperview();
    // Re-added last, so it is drawn over the rows.
    m_contentView->addSubview(m_dragDropLine);
    m_lastDragDropVal = index;
    return index;
}

void QWTaskListView::hideDragDropLine() { m_dragDropLine->removeFromSuperview(); }

void QWTaskListView::checkTaskCompletion()
{
    // Any task that is not yet done keeps the list showing.
    const bool open = std::any_of(m_tasks.begin(), m_tasks.end(), [](const Task& task) { return task.status() == Task::not_done; });
    if (!open) {
        if (auto& panel = Globals::the_panel())
            panel->switchPanelView("success");
        return;
    }
    refresh();
}

void QWTaskListView::defineClass()
{
    // Registered as a runtime class whose superclass is NSView.
    runtime::Class& cls = defineControlClass<QWTaskListView>("QWTaskListView", "NSView");
    auto self = [](const Call& c) -> QWTaskListView& { return c.selfAs<QWTaskListView>(); };
    // `new` and `initWithFrame:` set the list up; `new` with the frame it has.
    cls.define("initialize", [self](const Call& c) {
        // With exactly one argument, that argument gives the frame; otherwise the current frame is
        // used.
        self(c).initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : self(c).frame());
        return c.self;
    });
    cls.define("initWithFrame:", [self](const Call& c) {
        self(c).initWithFrame(platform::rectFrom(c.arg(0)));
        return c.self;
    });
    cls.define("setController:", [self](const Call& c) {
        // A non-object argument clears the holder.
        self(c).setController(c.arg(0).isObject() ? c.arg(0).objectPointer() : nullptr);
        return c.arg(0);
    });
    cls.define("setStyle:", [self](const Call& c) {
        self(c).setStyle(c.arg(0).toText());
        return c.arg(0);
    });
    cls.define("setMaxHeight:", [self](const Call& c) {
        self(c).setMaxHeight(c.arg(0).asFloat());
        return c.arg(0);
    });
    cls.define("setHeightCnsrt:", [self](const Call& c) {
        self(c).setHeightCnsrt(c.arg(0).isObject() ? c.arg(0).pointerAs<layout::Constraint>() : nullptr);
        return c.arg(0);
    });
    cls.define("loadTasks:", [self](const Call& c) {
        const Value day = c.args.empty() ? Value() : c.arg(0);
        // A missing or non-text argument loads today.
        self(c).loadTasks(day.isText() ? std::optional<std::string>(day.asText()) : std::nullopt);
        return Value();
    });
    cls.define("refresh", [self](const Call& c) { self(c).refresh(); return Value(); });
    cls.define("getHeight", [self](const Call& c) { return Value(self(c).getHeight()); });
    cls.define("updateFrame", [self](const Call& c) { self(c).updateFrame(); return Value(); });
    cls.define("scrollTop", [self](const Call& c) { self(c).scrollTop(); return Value(); });
    cls.define("checkTaskCompletion", [self](const Call& c) { self(c).checkTaskCompletion(); return Value(); });
    cls.define("maxHeight", [self](const Call& c) { return Value(self(c).maxHeight()); });
}

} // namespace qw::app

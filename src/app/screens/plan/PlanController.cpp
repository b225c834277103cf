#include "app/screens/plan/PlanController.h"

#include <exception>

#include "app/Globals.h"
#include "app/activity/ProcessOperations.h"
#include "app/activity/SimpleTimer.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "app/day/Op.h"
#include "app/day/SaveFailure.h"
#include "app/screens/TitleWarning.h"
#include "app/screens/plan/PlanLayout.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/tasklist/TaskListHolder.h"
#include "app/shell/FloatController.h"
#include "app/shell/PanelController.h"
#include "lib/conveniences/DateText.h"
#include "lib/model/ModelClass.h"
#include "lib/model/SQLScope.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextTruncation.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Time;
using runtime::Value;

namespace {

struct FieldColumn {
    const char* field;
    const char* column;
};
constexpr FieldColumn fieldColumns[] = { { "task_inp", "task" }, { "clarify_inp", "detail" }, { "why_inp", "why" } };

std::string textOf(const Value& value) { return value.isText() ? value.asText() : std::string(); }

} // namespace

PlanController::PlanController(runtime::Class& cls) : platform::ViewController(cls) { }

runtime::Class& PlanController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("PlanController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<PlanController>(k); });
        auto self = [](const Call& call) -> PlanController& { return call.selfAs<PlanController>(); };
        // The options dictionary is optional, so the argument-less form answers too.
        c.define("preSwitch:", [self](const Call& call) {
            self(call).preSwitch(call.args.empty() ? Value() : call.arg(0));
            return Value();
        });
        c.define("setController:", [self](const Call& call) {
            self(call).setController(call.arg(0));
            return call.arg(0);
        });
        c.define("panelHeight", [](const Call&) { return Value(static_cast<std::int64_t>(height)); });
        c.define("recommendedFirstResponder", [self](const Call& call) { return self(call).recommendedFirstResponder(); });
        c.define("updateViewConstraints", [self](const Call& call) { self(call).updateViewConstraints(); return Value(); });
        c.define("onKeyUp:", [self](const Call& call) {
            if (auto event = call.arg(0).pointerAs<platform::EventObject>())
                self(call).onKeyUp(event->event.keyCode());
            return Value();
        });
        c.define("save_task_action", [self](const Call& call) { self(call).save_task_action(); return Value(); });
        c.define("done_adding_tasks_action", [self](const Call& call) { self(call).done_adding_tasks_action(); return Value(); });
        c.define("enter_action", [self](const Call& call) { self(call).enter_action(); return Value(); });
        c.define("controlTextDidChange:", [self](const Call& call) { self(call).controlTextDidChange(call.arg(0)); return Value(); });
        c.define("control:textView:completions:forPartialWordRange:indexOfSelectedItem:", [](const Call&) { return Value::list(); });
        c.define("updateTaskList", [self](const Call& call) { self(call).updateTaskList(); return Value(); });
        c.define("day", [self](const Call& call) { return Value(self(call).day()); });
        c.define("dayStr", [self](const Call& call) { return Value(self(call).dayStr()); });
        return c;
    }();
    return cls;
}

std::shared_ptr<QWNiceTextField> PlanController::field(const char* id) const
{
    return m_layout ? m_layout->get(Value::symbol(id)).pointerAs<QWNiceTextField>() : nullptr;
}

std::string PlanController::fieldText(const char* id) const
{
    auto f = field(id);
    return f ? f->field()->stringValue() : std::string();
}

void PlanController::setField(const char* id, const std::string& text)
{
    if (auto f = field(id))
        f->field()->setStringValue(text);
}

std::string PlanController::titleText() const
{
    auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr;
    return title ? title->string() : std::string();
}

void PlanController::switchDay(const std::string& given)
{
    std::string word = given;
    // Before any day was chosen an unknown word counts as "default".
    if (word != "today" && word != "tomorrow" && m_day.empty())
        word = "default";
    if (word == "default") {
        word = "today";
        if (Globals::op() && Time::now().to_f() > Globals::op()->getDayEnd())
            word = "tomorrow";
    }
    if (word == "today") {
        m_dayStr = "Today";
        m_dayRaw = Time::now();
        m_day = Op::dayText(*m_dayRaw);
    } else if (word == "tomorrow") {
        // The next calendar day at the same wall-clock time.
        m_dayRaw = Op::nextDay(Time::now());
        m_day = Op::dayText(*m_dayRaw);
        m_dayStr = "Tomorrow";
    }
    if (m_layout) {
        setAppropriateTitle();
        setAppropriatePlaceholders();
    } else {
        m_layout = std::static_pointer_cast<PlanLayout>(PlanLayout::classObject().newInstance().objectPointer());
        m_layout->setController(self());
        setView(m_layout->view().pointerAs<platform::View>());
    }
    m_activeTask = Task::make();
}

void PlanController::loadView() { switchDay("default"); }

void PlanController::setAppropriateTitle()
{
    if (auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr)
        showTitle(*title, "Plan for " + m_dayStr, PlanLayout::titleSize);
}

void PlanController::setAppropriatePlaceholders()
{
    if (auto f = field("task_inp"))
        f->field()->setPlaceholderString(PlanLayout::taskPlaceholder(m_dayStr));
}

void PlanController::preSwitch(const Value& options)
{
    std::string word = "default";
    if (options.isDictionary()) {
        const Value day = options.asDictionary().get(Value::symbol("day"));
        word = day.isText() ? day.asText() : std::string("unknown");
    }
    // switchDay starts a new record; an edit in progress goes on in this show.
    std::optional<Task> edit;
    if (editing())
        edit = m_activeTask;
    switchDay(word);
    if (edit) {
        m_activeTask = edit;
        endEditOfDeletedTask();
        endEmptiedEdit();
        if (editing())
            setEditingTitle();
    }
    m_leavingUnsaved = false;
    m_taskFloat = Value(false);
    updateViewConstraints();
    updatePanelHeight();
    loadAlreadyTypedData();
    initFloatBox();
}

void PlanController::loadAlreadyTypedData()
{
    for (const auto& [id, column] : fieldColumns) {
        const std::string text = fieldText(id);
        if (!text.empty())
            m_activeTask->set(column, Value(text));
    }
}

void PlanController::controlTextDidChange(const Value& notification)
{
    Value object = notification;
    if (notification.isObject() && notification.respondsTo(Symbol("object")))
        object = notification.send(Symbol("object"));
    for (const auto& [id, column] : fieldColumns) {
        auto f = field(id);
        if (f && object.isObject() && object.objectPointer() == f->field()) {
            if (!m_activeTask)
                m_activeTask = Task::make();
            const std::string text = f->field()->stringValue();
            // Only a change of the text asks again before a task that cannot be stored is left.
            if (textOf(m_activeTask->stored().get_attr(column)) != text)
                m_leavingUnsaved = false;
            m_activeTask->set(column, Value(text));
        }
    }
}

bool PlanController::saveTask()
{
    if (!m_activeTask)
        return false;
    const Value text = m_activeTask->stored().get_attr("task");
    if (!text.isText() || text.asText().empty())
        return false;
    bool saved = false;
    try {
        if (editing()) {
            // The typed texts go onto the task as stored now, so a tick or a move made
            // while the edit waited stays; a task deleted meanwhile is stored anew.
            const Value stored = storedCopyOfEdit();
            Task target = stored.isNil() ? Task::make() : Task(stored);
            for (const auto& [id, column] : fieldColumns)
                target.set(column, m_activeTask->stored().get_attr(column));
            m_activeTask = target;
        }
        if (m_activeTask->day() == "0000-00-00")
            m_activeTask->set("day", Value(m_day));
        saved = m_activeTask->saveAfterOpenTasks();
    } catch (const std::exception& failure) {
        platform::Log::write(std::string("The task could not be saved: ") + failure.what());
        m_saveFailure = saveFailureReason(&failure);
        return false;
    }
    if (!saved) {
        platform::Log::write("The task could not be saved: the store refused it");
        m_saveFailure = saveFailureReason();
        return false;
    }
    m_saveFailure.clear();
    m_leavingUnsaved = false;
    updateTaskList();
    setAppropriateTitle();
    track("Task added");
    return true;
}

void PlanController::showSaveFailure(bool leaving)
{
    std::string text = "The task could not be saved: " + m_saveFailure + ".";
    text += leaving ? " Escape again leaves it unsaved in the form." : " Return tries again.";
    showChangeNotSaved(text);
}

void PlanController::showChangeNotSaved(const std::string& text)
{
    auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr;
    if (!title)
        return;
    showWarning(*title, text, PlanLayout::taskTop - PlanLayout::titleTop);
}

void PlanController::clearForm()
{
    m_activeTask = Task::make();
    m_saveFailure.clear();
    for (const auto& [id, column] : fieldColumns)
        setField(id, "");
}

void PlanController::resetForm()
{
    clearForm();
    if (auto f = field("task_inp"))
        f->field()->focus();
}

bool PlanController::formEmpty() const
{
    const Value text = m_activeTask ? m_activeTask->stored().get_attr("task") : Value();
    return !text.isText() || text.asText().empty();
}

PlanController::Unsaved PlanController::unsaved() const
{
    // Without a task Return would store nothing, so nothing is lost that could be kept.
    if (formEmpty())
        return Unsaved::Nothing;
    if (!editing())
        return Unsaved::NewTask;
    Value stored;
    try {
        stored = storedCopyOfEdit();
    } catch (const std::exception&) {
        // The store cannot be read now: the typed texts may differ from it.
        return Unsaved::EditChanges;
    }
    // Deleted since: a save stores the task anew.
    if (stored.isNil())
        return Unsaved::NewTask;
    const Task copy(stored);
    for (const auto& [id, column] : fieldColumns) {
        if (textOf(copy.stored().get_attr(column)) != textOf(m_activeTask->stored().get_attr(column)))
            return Unsaved::EditChanges;
    }
    return Unsaved::Nothing;
}

std::string PlanController::lostByQuitting() const
{
    const bool refused = !m_saveFailure.empty();
    switch (unsaved()) {
    case Unsaved::Nothing:
        break;
    case Unsaved::NewTask:
        return refused ? "A task you typed could not be saved and will be lost." : "A task you typed has not been saved and will be lost.";
    case Unsaved::EditChanges:
        return refused ? "Changes you typed to a task could not be saved and will be lost."
                       : "Changes you typed to a task have not been saved and will be lost.";
    }
    return std::string();
}

bool PlanController::editing() const { return m_activeTask && !m_activeTask->id().isNil(); }

Value PlanController::storedCopyOfEdit() const
{
    return Task::model().find_by_id(m_activeTask->id());
}

void PlanController::endEditOfDeletedTask()
{
    if (!editing())
        return;
    try {
        if (!storedCopyOfEdit().isNil())
            return;
    } catch (const std::exception& failure) {
        // Unknown while the store cannot be read: the edit goes on, and the save tells.
        platform::Log::write(std::string("The task being edited could not be read: ") + failure.what());
        return;
    }
    Task fresh = Task::make();
    for (const auto& [id, column] : fieldColumns)
        fresh.set(column, m_activeTask->stored().get_attr(column));
    m_activeTask = fresh;
    setAppropriateTitle();
}

void PlanController::endEmptiedEdit()
{
    if (!editing() || !fieldText("task_inp").empty())
        return;
    clearForm();
    setAppropriateTitle();
}

void PlanController::save_task_action()
{
    // Without a task nothing is stored and nothing typed is cleared: the caret goes to
    // the task field. A failed save keeps what was typed and says why on the title line.
    if (formEmpty()) {
        if (auto f = field("task_inp"))
            f->field()->focus();
        return;
    }
    if (saveTask()) {
        resetForm();
        return;
    }
    m_leavingUnsaved = false;
    showSaveFailure(false);
}

PlanController::Kept PlanController::storeWhatIsTyped()
{
    // An edit left with its task rubbed out ends here: the stored task stays as it is.
    endEmptiedEdit();
    if (formEmpty())
        return Kept::NothingTyped;
    if (!saveTask())
        return Kept::Refused;
    // The stored task leaves the form, so coming back does not store it again.
    clearForm();
    return Kept::Stored;
}

bool PlanController::keepWhatIsTypedBeforeOtherContent()
{
    // An edit as it is stored holds nothing typed: storing it again would only move it
    // in its day's list, under the pointer. The form is a fresh one again.
    if (editing() && !formEmpty() && unsaved() == Unsaved::Nothing) {
        clearForm();
        setAppropriateTitle();
        return true;
    }
    if (storeWhatIsTyped() != Kept::Refused)
        return true;
    m_leavingUnsaved = false;
    showSaveFailure(false);
    return false;
}

void PlanController::done_adding_tasks_action()
{
    const Kept kept = storeWhatIsTyped();
    if (kept == Kept::Refused && !m_leavingUnsaved) {
        // A task that could not be stored does not leave silently: the first Escape says
        // so and stays; a second one, with nothing typed in between, leaves the task in
        // the form, unsaved, for the next visit.
        m_leavingUnsaved = true;
        showSaveFailure(true);
        return;
    }
    m_leavingUnsaved = false;
    if (!m_controller.isObject())
        return;
    m_controller.send(Symbol("switchPanelView:"), { Value("home") });
    if (kept == Kept::Refused)
        sayWhatWaitsInTheForm();
}

void PlanController::sayWhatWaitsInTheForm()
{
    // Home says it too, in case the plan screen's words were missed on the way out.
    if (m_controller.send(Symbol("activeViewName")) != Value("home"))
        return;
    const Value home = m_controller.send(Symbol("homeViewController"));
    auto* holder = home.isObject() ? dynamic_cast<TaskListHolder*>(home.objectPointer().get()) : nullptr;
    if (!holder)
        return;
    const std::string task = textOf(m_activeTask->stored().get_attr("task"));
    holder->showChangeNotSaved(
        "\"" + platform::truncatedToWidth(task, platform::Font::title(warningSize), 240) + "\" could not be saved; it waits in the plan form.");
}

void PlanController::onKeyUp(std::uint16_t keyCode)
{
    if (keyCode == 53)
        done_adding_tasks_action();
}

Value PlanController::recommendedFirstResponder()
{
    auto f = field("task_inp");
    return f ? Value(std::static_pointer_cast<runtime::Object>(f->field())) : Value();
}

Task PlanController::asStoredNow(Task task) const
{
    try {
        const Value stored = Task::model().find_by_id(task.id());
        if (!stored.isNil())
            return Task(stored);
    } catch (const std::exception& failure) {
        platform::Log::write(std::string("The task could not be read again: ") + failure.what());
    }
    return task;
}

std::optional<Task> PlanController::makeRoomFor(Task incoming)
{
    const bool somethingTyped = !formEmpty();
    if (!keepWhatIsTypedBeforeOtherContent()) {
        keepFormFocused();
        return std::nullopt;
    }
    return somethingTyped ? asStoredNow(incoming) : incoming;
}

void PlanController::editTask(Task task)
{
    // Edit on the task being edited: the edit goes on with what is typed, which reading
    // the stored copy again would throw away. With its task field rubbed out the edit
    // ends, and the stored task opens again.
    if (editing() && m_activeTask->id() == task.id() && !fieldText("task_inp").empty()) {
        keepFormFocused();
        return;
    }
    const std::optional<Task> incoming = makeRoomFor(task);
    if (!incoming)
        return;
    task = *incoming;
    m_activeTask = task;
    m_saveFailure.clear();
    // Every field shows the task's own text, empty where it has none.
    for (const auto& [id, column] : fieldColumns)
        setField(id, textOf(task.stored().get_attr(column)));
    setEditingTitle();
    keepFormFocused();
}

std::string PlanController::editingTitle() const
{
    // On the plan of another day the title says whose day the edited task is, so the
    // form does not pass for a new task of the day planned.
    const std::string day = m_activeTask ? m_activeTask->day() : std::string();
    if (day.empty() || day == "0000-00-00" || day == m_day)
        return "Editing Your Task";
    if (day == Op::today())
        return "Editing Today's Task";
    if (day == Op::tomorrow())
        return "Editing Tomorrow's Task";
    if (day == Op::yesterday())
        return "Editing Yesterday's Task";
    const auto date = conveniences::date_with_format(day, Symbol("ymd"));
    return "Editing Your Task of " + (date ? conveniences::string_with_style(*date, platform::DateFormatter::Style::Short) : day);
}

void PlanController::setEditingTitle()
{
    if (auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr)
        showTitle(*title, editingTitle(), PlanLayout::titleSize);
}

void PlanController::keepFormFocused()
{
    auto task = field("task_inp");
    platform::Window* window = task ? task->field()->window() : nullptr;
    if (!window)
        return;
    for (const auto& [id, column] : fieldColumns) {
        auto f = field(id);
        if (f && window->firstResponder() == f->field().get())
            return;
    }
    task->field()->focus();
}

void PlanController::prepareTask(Task earlier)
{
    const std::optional<Task> taken = makeRoomFor(earlier);
    if (!taken)
        return;
    earlier = *taken;
    // A new record with the texts the form shows.
    m_activeTask = Task::make();
    setField("task_inp", earlier.task());
    const Value why = earlier.stored().get_attr("why");
    const Value detail = earlier.stored().get_attr("detail");
    if (!why.isNil())
        setField("why_inp", textOf(why));
    else if (auto f = field("why_inp"))
        f->field()->focus();
    if (!detail.isNil())
        setField("clarify_inp", textOf(detail));
    else if (auto f = field("clarify_inp"))
        f->field()->focus();
    loadAlreadyTypedData();
    setAppropriateTitle();
    keepFormFocused();
}

void PlanController::initFloatBox()
{
    m_floatLayout = std::static_pointer_cast<QWTaskListLayoutView>(QWTaskListLayoutView::classObject().newInstance().objectPointer());
    m_floatLayout->setController(shared_from_this());
    auto content = m_floatLayout->view().pointerAs<platform::View>();
    m_floatLayout->connectConstraints();
    auto& floats = Globals::float_controller();
    auto& panel = Globals::the_panel();
    if (!floats || !panel)
        return;
    auto panelView = panel->view();
    m_taskFloat = floats->create("hey", false,
        Value::dictionary({ { Value("edge"), Value("bottom") },
            { Value("size"), Value::list({ Value(panelView->frame().width()), Value(240) }) },
            { Value("view"), Value(std::static_pointer_cast<runtime::Object>(content)) } }));
    if (!m_taskFloat.isObject())
        return;
    m_taskFloat.send(Symbol("setHidden:"), { Value(true) });
    m_taskFloat.send(Symbol("positionRelativeTo:edge:x:y:"), { Value(panelView), Value("bottom"), Value(0), Value(0) });
    m_floatLayout->setParent(m_taskFloat);
    m_taskFloat.send(Symbol("show"));
    // After the switch: the box and layout of this moment, if they are still the shown ones.
    std::weak_ptr<runtime::Object> weak = shared_from_this();
    std::weak_ptr<QWTaskListLayoutView> layoutNow = m_floatLayout;
    waitMSAnd(5, [weak, layoutNow] {
        auto self = weak.lock();
        auto layout = layoutNow.lock();
        if (!self || !layout)
            return;
        auto& plan = static_cast<PlanController&>(*self);
        if (plan.m_floatLayout == layout)
            plan.updateTaskList();
    });
}

void PlanController::updateTaskList()
{
    // A row may just have deleted the task being edited.
    endEditOfDeletedTask();
    if (!m_floatLayout || !m_taskFloat.isObject() || !m_dayRaw || !Globals::op())
        return;
    const auto tasks = Globals::op()->getTasksForDay(m_day).count();
    const Time before = Op::previousDay(*m_dayRaw);
    const auto earlier = Globals::op()->getTasksForDay(Op::dayText(before)).count();
    m_floatLayout->setPlanningDate(*m_dayRaw);
    if (tasks >= 1) {
        m_floatLayout->setDateValue(*m_dayRaw);
        m_taskFloat.send(Symbol("setHidden:"), { Value(false) });
    } else if (earlier >= 1) {
        m_floatLayout->setDateValue(before, true);
        m_taskFloat.send(Symbol("setHidden:"), { Value(false) });
    } else {
        m_taskFloat.send(Symbol("setHidden:"), { Value(true) });
    }
}

void PlanController::updatePanelHeight()
{
    if (m_controller.isObject())
        m_controller.send(Symbol("setHeight:"), { Value(static_cast<std::int64_t>(height)) });
    if (m_taskFloat.isObject())
        updateViewConstraints();
}

void PlanController::updateViewConstraints()
{
    if (m_taskFloat.isObject()) {
        if (auto& panel = Globals::the_panel())
            m_taskFloat.send(Symbol("positionRelativeTo:edge:x:y:"), { Value(panel->view()), Value("bottom"), Value(10), Value(20) });
    }
    platform::ViewController::updateViewConstraints();
}

} // namespace qw::app

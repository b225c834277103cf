/*
 * Builds the start-work-session form and reacts to it, through two classes registered with the
 * runtime. The layout class creates the title, the three rows and the footer, and styles each part
 * by the name it was added under. The controller creates that layout in loadView and passes itself
 * in, so the layout can use it as the target and delegate of the pop-ups and the duration field.
 * Each preSwitch reads the day's open tasks and the options, and syncTaskSelect fills the task
 * pop-up and gives the shown task to the work-session controller. Edits and the Start button then
 * reach the globally held work-session controller and panel.
 */
#include "app/screens/session/StartWorkSessionScreen.h"

#include <exception>

#include "app/Globals.h"
#include "app/activity/WorkSessionController.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "app/day/Op.h"
#include "app/day/Task.h"
#include "app/screens/ScreenStyles.h"
#include "app/screens/TitleWarning.h"
#include "app/shell/PanelController.h"
#include "lib/layout/Registration.h"
#include "lib/model/Record.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/Font.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// Set by title_style, and shown again by preSwitch, which also replaces any warning sayWhy left on
// the title line.
constexpr const char* formTitle = "Start a Work Session";
// Where the task row stands (the title at sessionTitleTop): what the form says in the
// title's place keeps above the row.
constexpr double taskRowTop = 70;

using qw::runtime::sym;
using qw::runtime::classNamed;
// The identifier of a task record; nil for anything else.
Value taskId(const Value& task)
{
    // A non-object gives nil, and so does a value whose Task id raises, so a malformed options
    // entry matches no row instead of stopping the switch.
    if (!task.isObject())
        return Value();
    try {
        return Task(task).id();
    } catch (const std::exception&) {
        return Value();
    }
}

// What the title says of a duration the form cannot start with.
const char* durationRefusal(WorkSessionController::StartRefusal refusal)
{
    using Refusal = WorkSessionController::StartRefusal;
    // The default branch also covers duration_too_short; start_work_session_action calls this only
    // for the five duration refusals.
    switch (refusal) {
    case Refusal::duration_empty: return "Type the number of minutes the work session lasts.";
    case Refusal::duration_not_number: return "The duration must be a number of minutes.";
    case Refusal::duration_not_whole: return "A work session lasts a whole number of minutes.";
    case Refusal::duration_too_long: return "No work session can last that long.";
    default: return "A work session lasts at least one whole minute.";
    }
}

} // namespace

runtime::Class& StartWorkSessionLayout::classObject()
{
    // Runs once, on the first call. Each name passed to defineStyle matches a symbol that layout()
    // passes to add, which is how a style reaches its view.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("StartWorkSessionLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<StartWorkSessionLayout>(k); });
        using L = StartWorkSessionLayout;
        defineStyle(c, "title", &L::title_style);
        defineStyle(c, "task", &L::task_style);
        defineStyle(c, "task_label", &L::task_label_style);
        defineStyle(c, "task_inp", &L::task_inp_style);
        defineStyle(c, "duration", &L::duration_style);
        defineStyle(c, "duration_label", &L::duration_label_style);
        defineStyle(c, "duration_inp", &L::duration_inp_style);
        defineStyle(c, "duration_inp_label", &L::duration_inp_label_style);
        defineStyle(c, "extra", &L::extra_style);
        defineStyle(c, "block_label", &L::block_label_style);
        defineStyle(c, "block_inp", &L::block_inp_style);
        defineStyle(c, "notify_label", &L::notify_label_style);
        defineStyle(c, "notify_inp", &L::notify_inp_style);
        defineStyle(c, "sound_label", &L::sound_label_style);
        defineStyle(c, "sound_inp", &L::sound_inp_style);
        defineStyle(c, "button_footer", &L::button_footer_style);
        // Stores the view controller that the styles use as target, delegate and source of the
        // task list; returns its argument.
        c.define("setController:", [](const Call& call) {
            call.selfAs<StartWorkSessionLayout>().setController(call.arg(0));
            return call.arg(0);
        });
        return c;
    }();
    return cls;
}

// The three QWBox rows nest their children, so the children's tops (8 for labels, 18 for pop-ups,
// 35 for the duration parts) are measured inside a row; the title and footer sit at top level.
void StartWorkSessionLayout::layout()
{
    const Value textView = platform::platformClass("NSTextView").self();
    const Value popUp = platform::platformClass("NSPopUpButton").self();
    add(textView, sym("title"));
    add(classNamed("QWBox"), sym("task"), layout::StyleCall::block([=, this] {
        add(textView, sym("task_label"));
        add(popUp, sym("task_inp"));
    }));
    add(classNamed("QWBox"), sym("duration"), layout::StyleCall::block([=, this] {
        add(textView, sym("duration_label"));
        add(classNamed("QWNiceTextField"), sym("duration_inp"));
        add(classNamed("QWNiceTextField"), sym("duration_inp_label"));
    }));
    add(classNamed("QWBox"), sym("extra"), layout::StyleCall::block([=, this] {
        add(textView, sym("block_label"));
        add(popUp, sym("block_inp"));
        add(textView, sym("notify_label"));
        add(popUp, sym("notify_inp"));
        add(textView, sym("sound_label"));
        add(popUp, sym("sound_inp"));
    }));
    add(classNamed("QWButtonFooter"), sym("button_footer"));
}

// Grey 16-point text, 500 wide, at top 8. The block label sits at 20, and the notify and sound
// labels at 200 and 380, each 5 points left of its control (25, 205, 385).
void StartWorkSessionLayout::labelAt(double left)
{
    readOnlyTextStyle(*this, faceValue("Avenir Next", 16), rgbValue(136, 136, 136));
    placeStyle(*this, { .top = 8, .left = left, .width = 500, .height = 20 });
}

void StartWorkSessionLayout::label_style() { labelAt(20); }
void StartWorkSessionLayout::inp_style() { inp_style(250); }
void StartWorkSessionLayout::inp_style(double width) { placeStyle(*this, { .top = 18, .left = 25, .width = width, .height = 55 }); }

// Gives every row the same left edge, width and height (0, 600, 74); rowAt adds the top.
void StartWorkSessionLayout::row_style()
{
    s("fillColor", rgbValue(248, 248, 248));
    s("opaque", true);
    s.constraints([this] {
        s("left", 0);
        s("width", 600);
        s("height", 74);
    });
}

void StartWorkSessionLayout::row_alt_style() { s("fillColor", rgbValue(253, 253, 253)); }

void StartWorkSessionLayout::title_style()
{
    titleStyle(*this, formTitle, { .top = sessionTitleTop, .left = 20, .width = 450, .height = 55 });
}

// The rows stand at 70, 144 and 222. The first two touch (70 + 74 = 144); the third leaves a
// 4-point gap (144 + 74 = 218).
void StartWorkSessionLayout::rowAt(double top)
{
    row_style();
    s.constraints([this, top] { s("top", top); });
}

void StartWorkSessionLayout::task_style() { rowAt(taskRowTop); }

void StartWorkSessionLayout::task_label_style()
{
    s("insertText", "What are you going to work on?");
    label_style();
}

// Items are added here only when a controller is set, and syncTaskSelect clears and refills the
// pop-up afterwards. Choosing a row sends task_action to the controller.
void StartWorkSessionLayout::task_inp_style()
{
    inp_style();
    if (m_controller.isObject()) {
        for (const Value& task : m_controller.send(Symbol("tasks")).asList())
            target().as<platform::PopUpButton>().menu()->addItemWithTitle(Task(task).task());
    }
    s("setTarget:", m_controller);
    s("action", "task_action");
}

void StartWorkSessionLayout::duration_style()
{
    rowAt(144);
    row_alt_style();
}

void StartWorkSessionLayout::duration_label_style()
{
    s("insertText", "How long will you focus on this?");
    label_style();
}

void StartWorkSessionLayout::durationPartAt(double left, double width, const Value& fill, const Value& text)
{
    s("fillColor", fill);
    s("textColor", text);
    s("font", faceValue("Avenir Next", 16));
    // One padding for both: the suffix's text stands at the height of the number's.
    s("vert_padding=", 1);
    s("bordered", false);
    target().as<QWNiceTextField>().field()->setBezeled(false);
    s("cornerRadius", 5);
    placeStyle(*this, { .top = 35, .left = left, .width = width, .height = 26 });
}

// The 25 applies only when there is no work-session controller. A nil stored duration shows as an
// empty field. Making the controller the delegate routes each edit to controlTextDidChange.
void StartWorkSessionLayout::duration_inp_style()
{
    durationPartAt(25, 50, rgbValue(255, 255, 255), rgbValue(136, 136, 136));
    Value duration = Value(25);
    if (auto& sessions = Globals::work_sesh())
        duration = sessions->duration();
    s("setStringValue:", duration.isNil() ? std::string() : duration.toText());
    s("borderType", static_cast<std::int64_t>(platform::Box::LineBorder));
    s("borderWidth", 1);
    s("borderColor", rgbValue(191, 191, 191));
    s("delegate", m_controller);
    s("updateFieldFrame");
}

// The number's box spans 25 to 75 and the suffix's box spans 68 to 158, so the suffix starts
// inside the number's right edge.
void StartWorkSessionLayout::duration_inp_label_style()
{
    durationPartAt(68, 90, rgbValue(191, 191, 191), rgbValue(255, 255, 255));
    s("editable", false);
    s("setStringValue:", "minutes");
    s("updateFieldFrame");
}

void StartWorkSessionLayout::extra_style() { rowAt(222); }

void StartWorkSessionLayout::block_label_style()
{
    s("insertText", "Block Distracting Sites");
    label_style();
}

// Without a work-session controller the pop-up stays empty.
void StartWorkSessionLayout::fillDropDown(const char* key)
{
    if (auto& sessions = Globals::work_sesh())
        sessions->initDropDown(key, target().as<platform::PopUpButton>(), m_controller);
}

void StartWorkSessionLayout::block_inp_style()
{
    inp_style(150);
    fillDropDown("block");
}

void StartWorkSessionLayout::notify_label_style()
{
    s("insertText", "Notify Before End");
    labelAt(200);
}

// Sets its own place, not inp_style: 150 wide at left 205; sound_inp_style does the same at 385.
void StartWorkSessionLayout::notify_inp_style()
{
    fillDropDown("notify");
    placeStyle(*this, { .top = 18, .left = 205, .width = 150, .height = 55 });
}

void StartWorkSessionLayout::sound_label_style()
{
    s("insertText", "Sound at End");
    labelAt(380);
}

void StartWorkSessionLayout::sound_inp_style()
{
    fillDropDown("sound");
    placeStyle(*this, { .top = 18, .left = 385, .width = 150, .height = 55 });
}

void StartWorkSessionLayout::button_footer_style() { footerStyle(*this, m_controller, { "Start Work Session" }, 17); }

runtime::Class& StartWorkSessionController::classObject()
{
    // preSwitch: takes false when called with no argument. The completions delegate returns an
    // empty list, so the duration field offers no completions, and textDidEndEditing: does
    // nothing.
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("StartWorkSessionController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<StartWorkSessionController>(k); });
        using C = StartWorkSessionController;
        auto self = [](const Call& call) -> C& { return call.selfAs<C>(); };
        c.define("preSwitch:", [self](const Call& call) { self(call).preSwitch(call.args.empty() ? Value(false) : call.arg(0)); return Value(); });
        c.define("setController:", [self](const Call& call) {
            self(call).m_controller = call.arg(0);
            return call.arg(0);
        });
        c.define("panelHeight", [](const Call&) { return Value(360); });
        c.define("recommendedFirstResponder", [](const Call&) { return Value(); });
        // An argument that is not an event object is ignored.
        c.define("onKeyUp:", [self](const Call& call) {
            if (auto event = call.arg(0).pointerAs<platform::EventObject>())
                self(call).onKeyUp(event->event.keyCode());
            return Value();
        });
        c.define("tasks", [self](const Call& call) { return self(call).tasks(); });
        c.define("syncTaskSelect", [self](const Call& call) { self(call).syncTaskSelect(); return Value(); });
        c.define("start_work_session_action", [self](const Call& call) { self(call).start_work_session_action(); return Value(); });
        c.define("task_action", [self](const Call& call) { self(call).task_action(); return Value(); });
        c.define("block_action", [self](const Call& call) { self(call).block_action(); return Value(); });
        c.define("notify_action", [self](const Call& call) { self(call).notify_action(); return Value(); });
        c.define("sound_action", [self](const Call& call) { self(call).sound_action(); return Value(); });
        c.define("controlTextDidChange:", [self](const Call& call) { self(call).controlTextDidChange(call.arg(0)); return Value(); });
        c.define("control:textView:completions:forPartialWordRange:indexOfSelectedItem:", [](const Call&) { return Value::list(); });
        c.define("textDidEndEditing:", [](const Call&) { return Value(); });
        return c;
    }();
    return cls;
}

// Returns nullptr before loadView has made the layout, or when the id names no pop-up; each caller
// then returns without acting.
std::shared_ptr<platform::PopUpButton> StartWorkSessionController::popUp(const char* id) const
{
    return m_layout ? m_layout->get(sym(id)).pointerAs<platform::PopUpButton>() : nullptr;
}

std::shared_ptr<QWNiceTextField> StartWorkSessionController::durationField() const
{
    return m_layout ? m_layout->get(sym("duration_inp")).pointerAs<QWNiceTextField>() : nullptr;
}

// m_options is set before syncTaskSelect, which reads it. The tasks are read again on every
// switch, so m_tasks and the pop-up rows match index for index.
void StartWorkSessionController::preSwitch(const Value& options)
{
    m_options = options.truthy() ? options : Value(false);
    if (auto shown = title())
        showTitle(*shown, formTitle);
    // Shown again (the overlay hidden and shown, the sidebar closed back onto it) the form
    // keeps the duration typed; any other opening shows the remembered one: the duration
    // of the last session started, or the default.
    auto& panel = Globals::the_panel();
    const std::string from = panel ? panel->activeViewName() : std::string();
    auto& sessions = Globals::work_sesh();
    // forgetDuration is called before duration() is read, so the field is refilled with the
    // remembered value, not a duration typed earlier that no session used.
    if (sessions && from != "start-workSession" && from != "sidebar") {
        sessions->forgetDuration();
        const Value duration = sessions->duration();
        if (auto field = durationField())
            field->field()->setStringValue(duration.isNil() ? std::string() : duration.toText());
    }
    // Reset first, so with no op the pop-up empties and handOver passes false.
    m_tasks = Value::list();
    if (auto& op = Globals::op())
        m_tasks = op->getTasksForDay(std::nullopt, std::string(Task::not_done)).to_a();
    syncTaskSelect();
}

void StartWorkSessionController::loadView()
{
    // The layout gets this controller before its view is taken and installed. A loadView with no
    // preceding preSwitch fills the pop-up from the initial empty list.
    m_layout = std::static_pointer_cast<StartWorkSessionLayout>(StartWorkSessionLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
    syncTaskSelect();
}

// Example: tasks A (id 1), B (id 2), A (id 3) with an options task of id 3 give the rows "A", "B",
// "A", and row 2 is selected and handed over. With no match, or no options dictionary, row 0 is
// used. With no tasks, nothing is selected and false is handed over. When several ids match, the
// last match wins.
void StartWorkSessionController::syncTaskSelect()
{
    auto select = popUp("task_inp");
    if (!select)
        return;
    const auto& tasks = m_tasks.asList();
    select->removeAllItems();
    // One row per task, same-named tasks included (a pop-up's own titles are unique).
    for (const Value& task : tasks)
        select->menu()->addItemWithTitle(Task(task).task());
    // The options' task is found by its identifier: two tasks may read the same.
    std::optional<std::size_t> shown = tasks.empty() ? std::nullopt : std::optional<std::size_t>(0);
    if (m_options.isDictionary()) {
        const Value wanted = m_options.asDictionary().get(sym("task"));
        const Value id = taskId(wanted);
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (!id.isNil() && Task(tasks[i]).id() == id)
                shown = i;
    }
    select->selectItemAtIndex(shown);
    handOver(shown);
}

// Passes false, not nil, when the index is missing or past the end of m_tasks.
void StartWorkSessionController::handOver(std::optional<std::size_t> index)
{
    auto& sessions = Globals::work_sesh();
    if (!sessions)
        return;
    const auto& tasks = m_tasks.asList();
    sessions->setTask(index && *index < tasks.size() ? tasks[*index] : Value(false));
}

// Does nothing without both a work-session controller and a panel. A refusal because a session is
// already running is treated like a start, so that session is shown.
void StartWorkSessionController::start_work_session_action()
{
    auto& sessions = Globals::work_sesh();
    auto& panel = Globals::the_panel();
    if (!sessions || !panel)
        return;
    using Refusal = WorkSessionController::StartRefusal;
    const auto started = sessions->start();
    if (started || started.refusal == Refusal::session_running) {
        panel->switchPanelView("active-workSession");
        return;
    }
    // Any other refusal leaves the form as it is, with nothing said.
    switch (*started.refusal) {
    case Refusal::no_task:
        panel->loadAppropriatePanel();
        break;
    case Refusal::not_saved:
        // Nothing started, and the person must not be left pressing a button that does nothing.
        sayWhy("The session could not be saved: " + started.why + ". It has not started; Start Work Session tries again.");
        break;
    case Refusal::duration_empty:
    case Refusal::duration_not_number:
    case Refusal::duration_too_short:
    case Refusal::duration_not_whole:
    case Refusal::duration_too_long:
        sayWhy(durationRefusal(*started.refusal));
        if (auto field = durationField())
            field->field()->selectText();
        break;
    default:
        break;
    }
}

std::shared_ptr<platform::TextView> StartWorkSessionController::title() const
{
    return m_layout ? m_layout->get(sym("title")).pointerAs<platform::TextView>() : nullptr;
}

void StartWorkSessionController::sayWhy(const std::string& text)
{
    if (auto shown = title())
        showWarning(*shown, text, taskRowTop - sessionTitleTop);
}

// With no selected row, nullopt reaches handOver, which hands over false.
void StartWorkSessionController::task_action()
{
    auto select = popUp("task_inp");
    handOver(select ? select->indexOfSelectedItem() : std::nullopt);
}

// The key names both the pop-up ("block" gives "block_inp") and the setting. With no selected row,
// nothing is saved and nothing is said.
void StartWorkSessionController::dropDownAction(const char* key)
{
    auto select = popUp((std::string(key) + "_inp").c_str());
    auto& sessions = Globals::work_sesh();
    if (!select || !sessions)
        return;
    if (auto index = select->indexOfSelectedItem())
        saidIfUnsaved(sessions->saveSettingFromDropDown(key, static_cast<std::int64_t>(*index)));
}

void StartWorkSessionController::saidIfUnsaved(bool saved)
{
    auto& sessions = Globals::work_sesh();
    if (!saved && sessions)
        sayWhy("The setting could not be saved: " + sessions->lastFailure() + ". The next session uses it; it is saved as soon as it can be.");
}

// The sound plays before the save and whatever its outcome. An index past the values list plays
// nothing but is still passed to the save.
void StartWorkSessionController::sound_action()
{
    auto select = popUp("sound_inp");
    auto& sessions = Globals::work_sesh();
    if (!select || !sessions)
        return;
    auto index = select->indexOfSelectedItem();
    if (!index)
        return;
    const auto& values = WorkSessionController::values("sound");
    if (*index < values.size())
        sessions->playSound(values[*index]);
    saidIfUnsaved(sessions->saveSettingFromDropDown("sound", static_cast<std::int64_t>(*index)));
}

// The argument may be a notification carrying the field as its "object", or the field itself. Only
// the duration field's inner field counts. Its text is passed on as typed, and the refusals of
// start() judge it later.
void StartWorkSessionController::controlTextDidChange(const Value& notification)
{
    Value object = notification;
    if (notification.isObject() && notification.respondsTo(Symbol("object")))
        object = notification.send(Symbol("object"));
    auto field = durationField();
    auto& sessions = Globals::work_sesh();
    // Held for the start, stored once a session starts with it.
    if (field && sessions && object.isObject() && object.objectPointer() == field->field())
        sessions->setDuration(Value(field->field()->stringValue()));
}

// Key code 53 sends loadAppropriatePanel to the controller given by setController:; every other
// key is ignored.
void StartWorkSessionController::onKeyUp(std::uint16_t keyCode)
{
    if (keyCode == 53 && m_controller.isObject())
        m_controller.send(Symbol("loadAppropriatePanel"));
}

} // namespace qw::app

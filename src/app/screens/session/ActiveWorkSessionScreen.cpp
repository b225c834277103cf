/*
 * Builds and runs the screen shown while a work session is running. ActiveWorkSessionLayout
 * registers a runtime class whose styles place the title, a task box holding the task's name, a
 * timer box holding a dark time text and a progress box with a light copy of that text, and the
 * footer; the progress style keeps the box's width constraint. ActiveWorkSessionController creates
 * that layout in loadView and syncs the task name and the timer, and preSwitch re-reads the active
 * session from Globals on each show. syncTimer re-arms itself every second until percentComplete
 * reaches 1, then ends the session and switches the panel to the finished screen; the footer
 * actions hide the overlay, stop early or complete the task.
 */
#include "app/screens/session/ActiveWorkSessionScreen.h"

#include <cmath>
#include <exception>

#include "app/Globals.h"
#include "app/activity/SimpleTimer.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/SaveFailure.h"
#include "app/day/Task.h"
#include "app/screens/ScreenStyles.h"
#include "app/screens/TitleWarning.h"
#include "app/screens/session/SessionStyles.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "lib/layout/Constraint.h"
#include "lib/layout/Registration.h"
#include "lib/model/Record.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// preSwitch shows this text again on every show, so a warning left in the title by
// task_complete_action is replaced.
constexpr const char* runningTitle = "You're Working On:";

using qw::runtime::sym;
using qw::runtime::classNamed;

} // namespace

runtime::Class& ActiveWorkSessionLayout::classObject()
{
    // Built once, on the first call, through a function-local static. Each defineStyle ties a
    // symbol used in layout() to the style method that shapes the element added under that symbol.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("ActiveWorkSessionLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<ActiveWorkSessionLayout>(k); });
        using L = ActiveWorkSessionLayout;
        defineStyle(c, "title", &L::title_style);
        defineStyle(c, "task", &L::task_style);
        defineStyle(c, "task_name", &L::task_name_style);
        defineStyle(c, "timer_outer", &L::timer_outer_style);
        defineStyle(c, "timer_basetime", &L::timer_basetime_style);
        defineStyle(c, "timer_progress", &L::timer_progress_style);
        defineStyle(c, "timer_progtime", &L::timer_progtime_style);
        defineStyle(c, "button_footer", &L::button_footer_style);
        // The setters return their argument. "progress" and "progress=" give runtime code access
        // to the progress box's width constraint.
        c.define("setController:", [](const Call& call) {
            call.selfAs<L>().setController(call.arg(0));
            return call.arg(0);
        });
        c.define("progress", [](const Call& call) { return platform::objectValue(call.selfAs<L>().progress()); });
        c.define("progress=", [](const Call& call) {
            call.selfAs<L>().setProgress(call.arg(0).pointerAs<layout::Constraint>());
            return call.arg(0);
        });
        return c;
    }();
    return cls;
}

void ActiveWorkSessionLayout::layout()
{
    // One NSTextView class value is reused for every text. The nesting puts task_name in the task
    // box, and puts timer_progtime in timer_progress, which is added to timer_outer after
    // timer_basetime.
    const Value textView = platform::platformClass("NSTextView").self();
    add(textView, sym("title"));
    add(classNamed("QWBox"), sym("task"), layout::StyleCall::block([=, this] { add(textView, sym("task_name")); }));
    add(classNamed("QWBox"), sym("timer_outer"), layout::StyleCall::block([=, this] {
        add(textView, sym("timer_basetime"));
        add(classNamed("QWBox"), sym("timer_progress"), layout::StyleCall::block([=, this] { add(textView, sym("timer_progtime")); }));
    }));
    add(classNamed("QWButtonFooter"), sym("button_footer"));
}

void ActiveWorkSessionLayout::title_style()
{
    titleStyle(*this, runningTitle, { .top = 18, .left = 0, .width = 600, .height = 55 }, TitleAlignment::Centred);
}

void ActiveWorkSessionLayout::task_style() { taskBoxStyle(*this); }
void ActiveWorkSessionLayout::task_name_style() { taskNameStyle(*this, 28); }

void ActiveWorkSessionLayout::timer_outer_style()
{
    s("fillColor", rgbValue(253, 255, 250));
    s("cornerRadius", 3);
    // The timer box is 320 wide; syncTimer multiplies the fraction done by 320, so a fraction of 1
    // would fill the whole box.
    placeStyle(*this, { .top = 165, .left = 125, .width = 320, .height = 82 });
}

void ActiveWorkSessionLayout::time_text(double r, double g, double b)
{
    // This text stays until the first tick sets timerString. Both time texts sit at left 0 and are
    // 320 wide, so the light copy in the progress box lines up with the dark copy under it.
    s("insertText", "23m 12s");
    s("alignCenter");
    readOnlyTextStyle(*this, faceValue("Avenir Next Demi Bold", 48), rgbValue(r, g, b));
    placeStyle(*this, { .top = 10, .left = 0, .width = 320, .height = 60 });
}

void ActiveWorkSessionLayout::timer_basetime_style()
{
    time_text(115, 126, 102);
}

void ActiveWorkSessionLayout::timer_progress_style()
{
    // The box's fill matches the dark text colour, and its text uses the outer box's light fill,
    // so the filled part shows the colours reversed.
    s("fillColor", rgbValue(115, 126, 102));
    s("cornerRadius", 3);
    s.constraints([this] {
        s("top", 0);
        s("left", 0);
        s("height", 82);
        // The width constraint is kept in m_progress so that syncTimer can resize the bar. The bar
        // is 120 wide until the first tick.
        m_progress = s("width", 120).pointerAs<layout::Constraint>();
    });
}

void ActiveWorkSessionLayout::timer_progtime_style()
{
    time_text(253, 255, 250);
}

void ActiveWorkSessionLayout::button_footer_style()
{
    footerStyle(*this, m_controller, { "Get to Work", "Stop Early", "Task Complete!" }, 17);
}

runtime::Class& ActiveWorkSessionController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        // The controller class. "panelHeight" always answers 360, whatever the session's state.
        auto& c = runtime::Runtime::instance().defineClass("ActiveWorkSessionController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<ActiveWorkSessionController>(k); });
        using C = ActiveWorkSessionController;
        auto self = [](const Call& call) -> C& { return call.selfAs<C>(); };
        c.define("preSwitch", [self](const Call& call) { self(call).preSwitch(); return Value(); });
        c.define("setController:", [self](const Call& call) {
            self(call).m_controller = call.arg(0);
            return call.arg(0);
        });
        c.define("panelHeight", [](const Call&) { return Value(360); });
        c.define("syncSession", [self](const Call& call) { self(call).syncSession(); return Value(); });
        c.define("syncTaskName", [self](const Call& call) { self(call).syncTaskName(); return Value(); });
        c.define("syncTimer", [self](const Call& call) { self(call).syncTimer(); return Value(); });
        c.define("get_to_work_action", [self](const Call& call) { self(call).get_to_work_action(); return Value(); });
        c.define("stop_early_action", [self](const Call& call) { self(call).stop_early_action(); return Value(); });
        c.define("task_complete_action", [self](const Call& call) { self(call).task_complete_action(); return Value(); });
        return c;
    }();
    return cls;
}

ActiveWorkSessionController::~ActiveWorkSessionController()
{
    // The pending tick is cancelled so no timer callback stays scheduled for a destroyed
    // controller.
    m_tick.cancel();
}

void ActiveWorkSessionController::preSwitch()
{
    // The session is false when Globals has no work-session controller. Before loadView there is
    // no layout, so only the session is read here; loadView syncs once the view exists.
    m_activeSession = Globals::work_sesh() ? Globals::work_sesh()->activeSession() : Value(false);
    if (auto title = m_layout ? m_layout->get(sym("title")).pointerAs<platform::TextView>() : nullptr)
        showTitle(*title, runningTitle);
    if (m_layout)
        syncSession();
}

void ActiveWorkSessionController::loadView()
{
    // The layout is made through its runtime class and given this controller. Its view becomes the
    // controller's view, and the first sync fills the name and the timer.
    m_layout = std::static_pointer_cast<ActiveWorkSessionLayout>(ActiveWorkSessionLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
    syncSession();
}

void ActiveWorkSessionController::syncSession()
{
    syncTaskName();
    syncTimer();
}

void ActiveWorkSessionController::syncTaskName()
{
    if (auto name = m_layout ? m_layout->get(sym("task_name")).pointerAs<platform::TextView>() : nullptr)
        showTaskName(*name, m_activeSession);
}

void ActiveWorkSessionController::syncTimer()
{
    // One tick at a time: a show re-arms the one chain instead of starting another.
    m_tick.cancel();
    // No work-session controller or no active session: the tick was already cancelled above, so
    // the chain stops here.
    auto& sessions = Globals::work_sesh();
    if (!sessions || !sessions->activeSession().truthy())
        return;
    // Below 1 the session goes on. For example, 0.25 gives a bar 80 points wide out of 320.
    const double fraction = sessions->percentComplete();
    if (fraction < 1.0) {
        // Armed first, so that a refresh that fails cannot stop the chain.
        auto weak = std::weak_ptr<ActiveWorkSessionController>(std::static_pointer_cast<ActiveWorkSessionController>(shared_from_this()));
        m_tick = waitSecondsAnd(1, [weak] {
            if (auto self = weak.lock())
                self->syncTimer();
        });
        // The next tick is already armed, so even without a layout the chain goes on and still
        // finds the end of the session.
        if (!m_layout)
            return;
        if (auto& progress = m_layout->progress())
            progress->equals(Value(sessions->percentComplete() * 320));
        const std::string left = sessions->timerString();
        for (const char* id : { "timer_progtime", "timer_basetime" })
            if (auto text = m_layout->get(sym(id)).pointerAs<platform::TextView>())
                text->setString(left);
        return;
    }
    // At 1 or more, no tick is re-armed. The session ends, the panel shows the finished screen
    // with status "finished", which titleFor maps to its default title, and the window's overlay
    // is activated.
    sessions->end();
    if (auto& panel = Globals::the_panel())
        panel->switchPanelView("finished-workSession", Value::dictionary({ { Value("status"), Value("finished") } }));
    if (auto& window = Globals::window_controller())
        window->activateQuin();
}

void ActiveWorkSessionController::get_to_work_action()
{
    // Only the overlay is deactivated; the session and the tick go on.
    if (auto& window = Globals::window_controller())
        window->deactivateQuin();
}

void ActiveWorkSessionController::finish(const char* status)
{
    // The tick is cancelled first, so syncTimer cannot reach its own end path after this. The
    // status goes to the finished screen, where titleFor picks "early" or "complete".
    m_tick.cancel();
    if (auto& sessions = Globals::work_sesh())
        sessions->end();
    if (auto& panel = Globals::the_panel())
        panel->switchPanelView("finished-workSession", Value::dictionary({ { Value("status"), Value(status) } }));
}

void ActiveWorkSessionController::stop_early_action()
{
    finish("early");
}

void ActiveWorkSessionController::task_complete_action()
{
    // The session's own task is completed, whatever the start form holds by now. When the
    // store cannot take that, nothing ends: the title says why and the button tries again.
    if (auto& sessions = Globals::work_sesh(); sessions && sessions->activeSession().isObject()) {
        std::string why;
        try {
            const Value id = sessions->activeSession().as<model::Record>().get_attr("task_id");
            const Value task = id.isNil() ? Value() : Task::model().find_by_id(id);
            if (task.isNil())
                platform::Log::write("work sessions: the session's task is gone; the session ends without completing it");
            else if (!Task(task).markComplete())
                why = saveFailureReason();
        } catch (const std::exception& error) {
            platform::Log::write(std::string("work sessions: the session's task could not be marked done: ") + error.what());
            why = saveFailureReason(&error);
        }
        // A non-empty reason means the task was not marked done. The warning takes the height
        // between the title and the task box, and the early return keeps both the session and the
        // tick running.
        if (!why.empty()) {
            platform::Log::write("work sessions: the session's task could not be marked done (" + why + "); the session goes on");
            if (auto title = m_layout ? m_layout->get(sym("title")).pointerAs<platform::TextView>() : nullptr)
                showWarning(*title, "The task could not be marked done: " + why + ". The session goes on; Task Complete! tries again.",
                    sessionTaskTop - sessionTitleTop);
            return;
        }
    }
    finish("complete");
}

} // namespace qw::app

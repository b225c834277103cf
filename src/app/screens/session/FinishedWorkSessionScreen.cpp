/*
 * Builds and runs the screen shown after a work session ends. FinishedWorkSessionLayout registers
 * styles for the title, a task box holding the task's name, a question and a rating selector, and
 * a two-button footer. FinishedWorkSessionController's preSwitch takes the options and the
 * finished session from Globals, and refresh shows the title for the status and the task's name,
 * emptying the rating only for a different session. Both footer actions first store the rating on
 * the session through storeRating; a refused save blocks that press once and shows a warning.
 * While the session stays unsaved, watchUntilSaved checks every second and brings the title back
 * once it is stored.
 */
#include "app/screens/session/FinishedWorkSessionScreen.h"

#include <exception>

#include "app/Globals.h"
#include "app/controls/Palette.h"
#include "app/activity/WorkSessionController.h"
#include "app/controls/QWRatingSelector.h"
#include "app/day/RecordSupport.h"
#include "app/day/Task.h"
#include "app/activity/SimpleTimer.h"
#include "app/screens/ScreenStyles.h"
#include "app/screens/TitleWarning.h"
#include "app/screens/session/SessionStyles.h"
#include "app/shell/PanelController.h"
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

// sayUnsaved sets the title's frame to this width before it fits the warning text.
constexpr double titleWidth = 488;

using qw::runtime::sym;
using qw::runtime::classNamed;

} // namespace

runtime::Class& FinishedWorkSessionLayout::classObject()
{
    // Built once, on the first call, through a function-local static. The style symbols match
    // those added in layout().
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("FinishedWorkSessionLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<FinishedWorkSessionLayout>(k); });
        using L = FinishedWorkSessionLayout;
        defineStyle(c, "title", &L::title_style);
        defineStyle(c, "task", &L::task_style);
        defineStyle(c, "task_name", &L::task_name_style);
        defineStyle(c, "rate_label", &L::rate_label_style);
        defineStyle(c, "rate_selector", &L::rate_selector_style);
        defineStyle(c, "button_footer", &L::button_footer_style);
        // Lets runtime code set the controller that the footer style is given; returns its
        // argument.
        c.define("setController:", [](const Call& call) {
            call.selfAs<L>().setController(call.arg(0));
            return call.arg(0);
        });
        return c;
    }();
    return cls;
}

void FinishedWorkSessionLayout::layout()
{
    // The task name, the question and the rating selector are all placed inside the task box.
    const Value textView = platform::platformClass("NSTextView").self();
    add(textView, sym("title"));
    add(classNamed("QWBox"), sym("task"), layout::StyleCall::block([=, this] {
        add(textView, sym("task_name"));
        add(textView, sym("rate_label"));
        add(classNamed("QWRatingSelector"), sym("rate_selector"));
    }));
    add(classNamed("QWButtonFooter"), sym("button_footer"));
}

void FinishedWorkSessionLayout::title_style()
{
    // Centred on the screen as wide as keeps a failure text of two lines clear of the
    // sidebar's button (22 wide, 28 from the panel's right edge: 546 into the view).
    titleStyle(*this, "Nice Job, Session Complete!", { .top = sessionTitleTop, .left = 56, .width = titleWidth, .height = 55 },
        TitleAlignment::Centred);
}

void FinishedWorkSessionLayout::task_style() { taskBoxStyle(*this); }
void FinishedWorkSessionLayout::task_name_style() { taskNameStyle(*this, 24); }

void FinishedWorkSessionLayout::rate_label_style()
{
    s("insertText", "How focused & effective were you during that session?");
    readOnlyTextStyle(*this, faceValue("Avenir Next Medium", 18), platform::colourValue(Palette::Sage));
    placeStyle(*this, { .top = 90, .left = 20, .width = 600, .height = 60 });
}

// The selector is placed relative to the task box, just below the question.
void FinishedWorkSessionLayout::rate_selector_style() { placeStyle(*this, { .top = 125, .left = 30, .width = 510, .height = 78 }); }

void FinishedWorkSessionLayout::button_footer_style()
{
    footerStyle(*this, m_controller, { "Back to Tasks", "Start Another Session" }, 17);
}

runtime::Class& FinishedWorkSessionController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("FinishedWorkSessionController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<FinishedWorkSessionController>(k); });
        using C = FinishedWorkSessionController;
        auto self = [](const Call& call) -> C& { return call.selfAs<C>(); };
        // Called with no arguments, preSwitch gets an empty Value. An empty Value is not truthy,
        // so the screen keeps its last options and session.
        c.define("preSwitch:", [self](const Call& call) { self(call).preSwitch(call.args.empty() ? Value() : call.arg(0)); return Value(); });
        c.define("setController:", [self](const Call& call) {
            self(call).m_controller = call.arg(0);
            return call.arg(0);
        });
        // The panel height is always 360.
        c.define("panelHeight", [](const Call&) { return Value(360); });
        c.define("syncTitle", [self](const Call& call) { self(call).syncTitle(); return Value(); });
        c.define("syncTaskName", [self](const Call& call) { self(call).syncTaskName(); return Value(); });
        c.define("back_to_tasks_action", [self](const Call& call) { self(call).back_to_tasks_action(); return Value(); });
        c.define("start_another_session_action", [self](const Call& call) { self(call).start_another_session_action(); return Value(); });
        return c;
    }();
    return cls;
}

std::string FinishedWorkSessionController::titleFor(const Value& options)
{
    // Options that are not a dictionary, or a status that is not text, give the default title. For
    // example, {"status": "early"} gives "Session Ended Early", while "finished" from the running
    // screen falls through to "Nice Job, Session Complete!".
    const Value status = options.isDictionary() ? options.asDictionary().get(Value("status")) : Value();
    const std::string text = status.isText() ? status.asText() : std::string();
    if (text == "early")
        return "Session Ended Early";
    if (text == "complete")
        return "Awesome, Task Complete!";
    return "Nice Job, Session Complete!";
}

std::shared_ptr<QWRatingSelector> FinishedWorkSessionController::rateSelector() const
{
    return m_layout ? m_layout->get(sym("rate_selector")).pointerAs<QWRatingSelector>() : nullptr;
}

void FinishedWorkSessionController::preSwitch(const Value& options)
{
    // Without options (the sidebar closed back onto the screen) the last showing stays.
    bool anotherSession = false;
    // anotherSession is true only when options arrive and the work sessions' finished session is a
    // different object (by identity) from the one kept. Showing the same session again leaves it
    // false, so the rating is kept.
    if (options.truthy()) {
        m_options = options;
        if (auto& sessions = Globals::work_sesh()) {
            anotherSession = !sessions->finishedSession().identical(m_finishedSession);
            m_finishedSession = sessions->finishedSession();
        }
    }
    // Before loadView there is no layout; loadView then refreshes with anotherSession set to true.
    if (m_layout)
        refresh(anotherSession);
}

void FinishedWorkSessionController::loadView()
{
    m_layout = std::static_pointer_cast<FinishedWorkSessionLayout>(FinishedWorkSessionLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
    refresh(true);
}

void FinishedWorkSessionController::refresh(bool anotherSession)
{
    // Cleared on each refresh, so after a re-show a refused save blocks the first press again.
    m_ratingRefused = false;
    syncTitle();
    syncTaskName();
    // The rating picked stays while the screen shows the same session (the overlay hidden
    // and shown, the sidebar closed back onto it): the footer buttons store what the bar
    // shows, so a re-show never turns a picked or stored rating into 0.
    if (auto rating = rateSelector(); rating && anotherSession)
        rating->setValue(0);
}

std::shared_ptr<platform::TextView> FinishedWorkSessionController::title() const
{
    return m_layout ? m_layout->get(sym("title")).pointerAs<platform::TextView>() : nullptr;
}

void FinishedWorkSessionController::syncTitle()
{
    auto title = this->title();
    if (!title)
        return;
    // When the session is unsaved, the warning with the last failure replaces the title and starts
    // the watch. Otherwise any watch is cancelled and the normal title is shown.
    if (sessionUnsaved()) {
        sayUnsaved("This session could not be saved: " + Globals::work_sesh()->lastFailure() + ". It is kept and tried again every second.");
        return;
    }
    m_watch.cancel();
    showTitle(*title, titleFor(m_options));
}

bool FinishedWorkSessionController::sessionUnsaved() const
{
    auto& sessions = Globals::work_sesh();
    // False when there is no work-session controller or no finished session object.
    return sessions && m_finishedSession.isObject() && sessions->unsaved(m_finishedSession);
}

void FinishedWorkSessionController::sayUnsaved(const std::string& text)
{
    if (auto title = this->title()) {
        // Shown as the screen is switched to, before its first layout, the title has not
        // its width yet: the text is fitted to the width the layout gives it.
        if (title->frame().width() != titleWidth)
            title->setFrameSize({ titleWidth, title->frame().height() });
        // The warning may use the height between the title's top and the task box's top.
        showWarning(*title, text, sessionTaskTop - sessionTitleTop);
    }
    watchUntilSaved();
}

void FinishedWorkSessionController::watchUntilSaved()
{
    // The work-session controller writes the session again every second; once it is
    // stored, the screen's own title comes back.
    m_watch.cancel();
    // The timer holds only a weak pointer, so a destroyed screen is skipped. The cast holds
    // because the pointer comes from this controller.
    std::weak_ptr<runtime::Object> weak = shared_from_this();
    m_watch = waitSecondsAnd(1, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& screen = static_cast<FinishedWorkSessionController&>(*self);
        // While the session is unsaved, the check is re-armed one second later. Once the session
        // is stored, the title is shown once and the chain stops.
        if (screen.sessionUnsaved())
            screen.watchUntilSaved();
        else if (auto title = screen.title())
            showTitle(*title, titleFor(screen.m_options));
    });
}

void FinishedWorkSessionController::syncTaskName()
{
    if (auto name = m_layout ? m_layout->get(sym("task_name")).pointerAs<platform::TextView>() : nullptr)
        showTaskName(*name, m_finishedSession);
}

std::string FinishedWorkSessionController::lostByQuitting() const
{
    // The bar keeps its rating only while the panel shows this screen or the sidebar opened
    // over it; left another way, the rating was given up. A rating refused by the database
    // is on the session, named by the work sessions' own sentence.
    const auto& panel = Globals::the_panel();
    auto rating = rateSelector();
    // An empty string means there is nothing to report to the quit question.
    if (!panel || !rating || !m_finishedSession.isObject())
        return std::string();
    const Value& openedOn = panel->sidebar_openedOn();
    // Counts as shown when the panel's active view is this screen, or when it is the sidebar
    // opened on this screen.
    const bool shown = panel->activeViewName() == "finished-workSession"
        || (panel->activeViewName() == "sidebar" && openedOn.isText() && openedOn.asText() == "finished-workSession");
    // The selector's value is compared with the rating stored on the record. For example, picking
    // 70 when 70 is stored gives an empty string.
    if (!shown || rating->value() == integer_value(m_finishedSession.as<model::Record>().get_attr("rating")))
        return std::string();
    return "The rating you picked for the work session has not been saved and will be lost.";
}

bool FinishedWorkSessionController::storeRating()
{
    auto rating = rateSelector();
    auto& sessions = Globals::work_sesh();
    // With nothing to store, the button goes on.
    if (!rating || !m_finishedSession.isObject() || !sessions)
        return true;
    // The rating is set on the record before the save, so if the save fails it stays on the
    // session for the retries.
    m_finishedSession.as<model::Record>().set_attr("rating", rating->value());
    if (sessions->saveSession(m_finishedSession)) {
        m_ratingRefused = false;
        return true;
    }
    // Kept on the session and written again every second. The first press stays to say
    // so; pressing again goes on.
    if (m_ratingRefused)
        return true;
    m_ratingRefused = true;
    sayUnsaved("The rating could not be saved: " + sessions->lastFailure()
        + ". It is kept and tried again every second; press again to go on.");
    return false;
}

void FinishedWorkSessionController::back_to_tasks_action()
{
    // A refused first save keeps the screen and its warning.
    if (!storeRating())
        return;
    if (auto& panel = Globals::the_panel())
        panel->loadAppropriatePanel();
}

void FinishedWorkSessionController::start_another_session_action()
{
    if (!storeRating())
        return;
    // taskJustWorkedOn gives either a dictionary holding the task or false, and that is passed as
    // the start form's options.
    if (auto& panel = Globals::the_panel())
        panel->switchPanelView("start-workSession", taskJustWorkedOn());
}

Value FinishedWorkSessionController::taskJustWorkedOn() const
{
    if (!m_finishedSession.isObject())
        return Value(false);
    try {
        // The task is looked up by the session's task_id. A missing id, a missing task or a read
        // exception, which is logged, all give false.
        const Value id = m_finishedSession.as<model::Record>().get_attr("task_id");
        const Value task = id.isNil() ? Value() : Task::model().find_by_id(id);
        if (!task.isNil())
            return Value::dictionary({ { sym("task"), task } });
    } catch (const std::exception& error) {
        platform::Log::write(std::string("work sessions: the finished session's task could not be read: ") + error.what());
    }
    return Value(false);
}

} // namespace qw::app

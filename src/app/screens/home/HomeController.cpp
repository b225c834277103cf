/*
 * Runs the home screen. HomeController creates a HomeLayout, installs its view, and reaches the
 * title, the day picker and the task list by their child names. Loading adds the layout's
 * constraints, ties the picker to the title and list, loads the tasks and sizes the panel to the
 * list's height plus 136. postSwitch repeats the reload, scroll and resize each time home is shown
 * again. showChangeNotSaved puts a message in the title's place and hides the calendar.
 * endMessage, run by a timer or on the next show, restores the saved title text and size.
 */
#include "app/screens/home/HomeController.h"

#include "app/activity/SimpleTimer.h"
#include "app/screens/TitleWarning.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/Font.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

runtime::Class& HomeController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("HomeController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<HomeController>(k); });
        auto self = [](const Call& call) -> HomeController& { return call.selfAs<HomeController>(); };
        // The panel sets this, and it is needed before height changes or the switch to the note
        // can be sent.
        c.define("setController:", [self](const Call& call) {
            self(call).setController(call.arg(0));
            return call.arg(0);
        });
        c.define("controller", [self](const Call& call) { return self(call).panelController(); });
        c.define("panelHeight", [self](const Call& call) { return Value(self(call).panelHeight()); });
        c.define("updateViewConstraints", [self](const Call& call) { self(call).updateViewConstraints(); return Value(); });
        c.define("postSwitch", [self](const Call& call) { self(call).postSwitch(); return Value(); });
        c.define("updatePanelHeight", [self](const Call& call) { self(call).updatePanelHeight(); return Value(); });
        c.define("loadTaskListDatePicker", [self](const Call& call) { self(call).loadTaskListDatePicker(); return Value(); });
        c.define("start_typing_to_write_a_zaradidazo_action", [self](const Call& call) {
            self(call).start_typing_to_write_a_zaradidazo_action();
            return Value();
        });
        return c;
    }();
    return cls;
}

// Null before loadView has made the layout, or when the child is not a QWTaskListView; callers
// check.
std::shared_ptr<QWTaskListView> HomeController::taskList() const
{
    return m_layout ? m_layout->get(Value::symbol("task_list")).pointerAs<QWTaskListView>() : nullptr;
}

std::shared_ptr<QWTaskListDatePicker> HomeController::picker() const
{
    return m_layout ? m_layout->get(Value::symbol("picker")).pointerAs<QWTaskListDatePicker>() : nullptr;
}

// A list 300 high gives a 436 panel. Before any list exists, the height is 400.
double HomeController::panelHeight() const
{
    auto list = taskList();
    return list ? list->getHeight() + 136 : 400;
}

void HomeController::loadView()
{
    m_layout = std::static_pointer_cast<HomeLayout>(HomeLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
    // Constraints go in first, so the list already has its height constraint from addConstraints
    // when loadTasks and updatePanelHeight run.
    updateViewConstraints();
    auto list = taskList();
    // The list is given this controller, which is also its TaskListHolder.
    list->setController(shared_from_this());
    list->loadTasks();
    updatePanelHeight();
}

void HomeController::updateViewConstraints()
{
    // HomeLayout's addConstraints returns at once after its first run, but the picker is set up
    // again on every call.
    if (m_layout) {
        m_layout->addConstraints();
        loadTaskListDatePicker();
    }
    // Runs even before any layout exists.
    platform::ViewController::updateViewConstraints();
}

void HomeController::loadTaskListDatePicker()
{
    auto p = picker();
    if (!p)
        return;
    // The picker's position depends on the title's text, so it is recomputed on every constraint
    // update.
    p->updateLeftPositionBasedOnTitle();
    p->setTaskList(taskList());
}

void HomeController::postSwitch()
{
    auto list = taskList();
    if (!list)
        return;
    list->loadTasks();
    // Home shown anew starts at the top of today's list.
    list->scrollTop();
    updatePanelHeight();
    if (auto p = picker())
        p->makeDateCurrent();
    // The day picker has put its title over a message: the title is its own again.
    auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr;
    // If the title still shows the message, it stays until the timer from showChangeNotSaved ends
    // it.
    if (m_message && title && title->string() != *m_message)
        endMessage();
}

void HomeController::updatePanelHeight()
{
    auto list = taskList();
    if (!list)
        return;
    // The frame is updated even without a panel controller; only the panel resize needs one.
    list->updateFrame();
    if (!m_controller.isObject())
        return;
    m_controller.send(Symbol("setHeight:"), { Value(panelHeight()) });
    auto panelView = m_controller.send(Symbol("view")).pointerAs<platform::View>();
    auto own = m_layout->view().pointerAs<platform::View>();
    if (panelView && own) {
        platform::Rect frame = own->frame();
        // Home's view is 10 shorter than the panel's view: a panel view 436 high gives 426.
        frame.size.height = panelView->frame().height() - 10;
        own->setFrame(frame);
    }
}

void HomeController::start_typing_to_write_a_zaradidazo_action()
{
    // Asks the panel for the note screen by its name "future".
    if (m_controller.isObject())
        m_controller.send(Symbol("switchPanelView:"), { Value("future") });
}

void HomeController::showChangeNotSaved(const std::string& text)
{
    auto title = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr;
    if (!title)
        return;
    // A message over a message keeps the title from before the first.
    if (!m_message) {
        // The font is kept so that endMessage can give the title its size back.
        m_titleFont = title->font();
        m_titleText = title->string();
    }
    m_message = text;
    // The message gets the gap from title to list: 72 - 18 = 54 points.
    showWarning(*title, text, HomeLayout::listTop - HomeLayout::titleTop);
    // The calendar stands after the title's one line; the message may take two.
    auto calendar = picker();
    if (calendar)
        calendar->setHidden(true);
    // A weak reference lets the controller be destroyed before the timer fires, and the callback
    // then does nothing.
    std::weak_ptr<runtime::Object> weak = shared_from_this();
    waitMSAnd(messageMilliseconds, [weak, text] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& home = static_cast<HomeController&>(*self);
        // Only the message this timer was started for is ended; a newer, different message keeps
        // waiting for its own timer. With two identical messages in a row, the first timer ends
        // both.
        if (home.m_message == text)
            home.endMessage();
    });
}

void HomeController::endMessage()
{
    // The message is cleared first, so a later timer for the same text finds nothing to end.
    const std::string text = m_message.value_or(std::string());
    m_message.reset();
    if (auto shown = m_layout ? m_layout->get(Value::symbol("title")).pointerAs<platform::TextView>() : nullptr)
        showTitle(*shown, shown->string() == text ? m_titleText : shown->string(), m_titleFont.pointSize());
    if (auto calendar = picker())
        calendar->setHidden(false);
}

} // namespace qw::app

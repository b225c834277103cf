/*
 * Lays out the hint box under the plan form: a title, a date picker and a task list, and passes
 * the list's callbacks on to the controller. The style methods keep the picker's left constraint
 * and the list's height constraint, and connectConstraints hands them over once the tree exists.
 * Row actions reach the controller, held weakly, only while it is alive and is a TaskListHolder;
 * otherwise they are dropped. updatePanelHeight resizes m_parent from the list's height.
 */
#include "app/screens/plan/QWTaskListLayoutView.h"

#include <cmath>

#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "lib/layout/Constraint.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/views/Screen.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::classNamed;
using qw::runtime::sym;

} // namespace

runtime::Class& QWTaskListLayoutView::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("QWTaskListLayoutView", &Layout::classObject());
        c.setAllocator(
            [](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<QWTaskListLayoutView>(k); });
        defineStyle(c, "title", &QWTaskListLayoutView::title_style);
        defineStyle(c, "picker", &QWTaskListLayoutView::picker_style);
        defineStyle(c, "task_list", &QWTaskListLayoutView::task_list_style);
        c.define("updatePanelHeight", [](const runtime::Call& call) {
            call.selfAs<QWTaskListLayoutView>().updatePanelHeight();
            return Value();
        });
        return c;
    }();
    return cls;
}

// For a screen 900 high: 900 / 2 / 90 = 5, floored to 5, times 40 gives 200, less 20 gives 180. A
// 1000-high screen also gives 180, since 5.55 floors to 5.
double QWTaskListLayoutView::maxListHeight(double screenHeight) { return std::floor(screenHeight / 2 / 90) * 40 - 20; }

void QWTaskListLayoutView::layout()
{
    // Each layout starts with no parent, so updatePanelHeight does nothing until an object
    // answering setHeight: is stored in m_parent.
    m_parent = Value(false);
    add(platform::platformClass("NSTextView").self(), sym("title"));
    add(classNamed("QWTaskListDatePicker"), sym("picker"));
    add(classNamed("QWTaskListView"), sym("task_list"));
}

void QWTaskListLayoutView::title_style()
{
    s("editable", false);
    s("selectable", false);
    s("font", platform::fontValue(platform::Font::title(18)));
    s("textColor", platform::colourValue(platform::Colour::from_bytes(190, 203, 185)));
    s("insertText", "What You Did Yesterday");
    s.constraints([this] {
        s("top", 0);
        s("width", 500);
        s("left", 0);
        s("height", 55);
    });
}

void QWTaskListLayoutView::picker_style()
{
    s("fillColor", platform::colourValue(platform::Colour::from_bytes(253, 253, 253)));
    s("baseLeft", 5);
    s("paddingLeft", 8);
    // The picker is given the title view.
    s("title", get(sym("title")));
    s.constraints([this] {
        s("top", 5);
        // The constraint is kept only as a pointer here; the picker receives it in
        // connectConstraints.
        m_iconLeft = s("left", 300).pointerAs<layout::Constraint>();
        s("width", 20);
        s("height", 19);
    });
}

void QWTaskListLayoutView::task_list_style()
{
    // The list's controller is this layout, so its row callbacks arrive at the forwarding methods
    // below.
    s("controller", Value(shared_from_this()));
    s("style", "small");
    s.constraints([this] {
        s("top", 30);
        s("left", 0);
        s("width", 600);
        m_heightCnsrt = s("height", 55).pointerAs<layout::Constraint>();
    });
    // The cap comes from the first screen's height, through maxListHeight.
    s("maxHeight", maxListHeight(platform::Screen::screens().front().frame().height()));
    get(sym("picker")).send(Symbol("setTaskList:"), { target() });
}

void QWTaskListLayoutView::connectConstraints()
{
    // The constraints exist once the tree is built: the picker and the list get theirs.
    if (auto p = picker())
        p->setLeftConstraint(m_iconLeft);
    // m_iconLeft and m_heightCnsrt are set only inside the constraint blocks, so before the styles
    // run this passes empty pointers.
    if (auto list = taskList())
        list->setHeightCnsrt(m_heightCnsrt);
}

std::shared_ptr<QWTaskListView> QWTaskListLayoutView::taskList() { return get(sym("task_list")).pointerAs<QWTaskListView>(); }

std::shared_ptr<QWTaskListDatePicker> QWTaskListLayoutView::picker() { return get(sym("picker")).pointerAs<QWTaskListDatePicker>(); }

// Null when the controller has been destroyed or does not derive from TaskListHolder; every
// forwarding method then does nothing.
TaskListHolder* QWTaskListLayoutView::controller() const
{
    auto object = m_controller.lock();
    return dynamic_cast<TaskListHolder*>(object.get());
}

void QWTaskListLayoutView::setPlanningDate(const runtime::Time& date)
{
    if (auto list = taskList())
        list->setPlanningDate(date);
}

void QWTaskListLayoutView::setDateValue(const runtime::Time& date, bool past)
{
    if (auto p = picker())
        p->setDateValue(date, past);
}

void QWTaskListLayoutView::editTask(Task task)
{
    if (auto* c = controller())
        c->editTask(std::move(task));
}

void QWTaskListLayoutView::prepareTask(Task task)
{
    if (auto* c = controller())
        c->prepareTask(std::move(task));
}

void QWTaskListLayoutView::showChangeNotSaved(const std::string& text)
{
    if (auto* c = controller())
        c->showChangeNotSaved(text);
}

void QWTaskListLayoutView::updateTaskList()
{
    if (auto* c = controller())
        c->updateTaskList();
}

void QWTaskListLayoutView::updatePanelHeight()
{
    // Resizing needs a parent object that answers setHeight:, and a list to measure.
    if (!m_parent.isObject() || !m_parent.respondsTo(Symbol("setHeight:")))
        return;
    auto list = taskList();
    if (!list)
        return;
    // The panel gets 45 more than the list: a list 180 high gives a height of 225.
    m_parent.send(Symbol("setHeight:"), { Value(45 + list->getHeight()) });
}

} // namespace qw::app

/*
 * Keeps each process-wide object in a function-local static that is created empty on first use.
 * The getters hand back a reference to that storage, so a reference a caller keeps sees every
 * later set. Setting nullptr or a new object drops the slot's reference, which destroys the old
 * object only when nothing else holds it.
 */
#include "app/Globals.h"

#include "app/activity/ActivityState.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/Op.h"
#include "app/shell/FloatController.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"

namespace qw::app {

namespace {

// There is one static per type T, so the getter and setter of a type always reach the same single
// slot.
template <class T> std::shared_ptr<T>& slot()
{
    static std::shared_ptr<T> object;
    return object;
}

// The date picker is a runtime::Value rather than a shared_ptr, so it needs its own slot, and a
// default Value is its empty state.
runtime::Value& datepicker_slot()
{
    static runtime::Value picker;
    return picker;
}

} // namespace

const std::shared_ptr<Op>& Globals::op() { return slot<Op>(); }
void Globals::set_op(std::shared_ptr<Op> op) { slot<Op>() = std::move(op); }

const std::shared_ptr<ActivityState>& Globals::activity() { return slot<ActivityState>(); }
void Globals::set_activity(std::shared_ptr<ActivityState> activity) { slot<ActivityState>() = std::move(activity); }

const std::shared_ptr<WorkSessionController>& Globals::work_sesh() { return slot<WorkSessionController>(); }
void Globals::set_work_sesh(std::shared_ptr<WorkSessionController> work_sesh)
{
    slot<WorkSessionController>() = std::move(work_sesh);
}

const std::shared_ptr<WindowController>& Globals::window_controller() { return slot<WindowController>(); }
void Globals::set_window_controller(std::shared_ptr<WindowController> controller)
{
    slot<WindowController>() = std::move(controller);
}

const std::shared_ptr<PanelController>& Globals::the_panel() { return slot<PanelController>(); }
void Globals::set_the_panel(std::shared_ptr<PanelController> panel) { slot<PanelController>() = std::move(panel); }

const std::shared_ptr<MenuBarIconController>& Globals::menu_bar() { return slot<MenuBarIconController>(); }
void Globals::set_menu_bar(std::shared_ptr<MenuBarIconController> menu_bar)
{
    slot<MenuBarIconController>() = std::move(menu_bar);
}

const std::shared_ptr<FloatController>& Globals::float_controller() { return slot<FloatController>(); }
void Globals::set_float_controller(std::shared_ptr<FloatController> controller)
{
    slot<FloatController>() = std::move(controller);
}

const runtime::Value& Globals::datepicker() { return datepicker_slot(); }
void Globals::set_datepicker(runtime::Value picker) { datepicker_slot() = std::move(picker); }

void Globals::reset()
{
    // The window controller goes first: its construction made most of the others.
    set_window_controller(nullptr);
    // The objects the window controller made go next, then the menu-bar item; the settings object,
    // which start-up sets first, is released last.
    set_the_panel(nullptr);
    set_float_controller(nullptr);
    set_datepicker(runtime::Value());
    set_menu_bar(nullptr);
    set_work_sesh(nullptr);
    set_activity(nullptr);
    set_op(nullptr);
}

} // namespace qw::app

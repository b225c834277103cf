#pragma once

#include <memory>

#include "runtime/Value.h"

namespace qw::app {

class ActivityState;
class FloatController;
class MenuBarIconController;
class Op;
class PanelController;
class WindowController;
class WorkSessionController;

// The process-wide objects that the start-up sequence sets once and everything else
// reads: the settings object ($OP, AppDelegate::initOP), the menu-bar item ($MENU_BAR,
// after the window controller exists), and what the window controller makes while it
// is built: the activity state (its idle reader and distraction flag), the shared date
// picker ($DATEPICKER), the hint-box controller ($FLOAT), the work-session controller
// ($WORK_SESH), itself ($WINDOW_CONTROLLER) and the panel ($THE_PANEL). Main thread only.
class Globals {
public:
    static const std::shared_ptr<Op>& op();
    static void set_op(std::shared_ptr<Op> op);
    // The idle reader and the distraction flag, shared with the local endpoint.
    static const std::shared_ptr<ActivityState>& activity();
    static void set_activity(std::shared_ptr<ActivityState> activity);
    static const std::shared_ptr<WorkSessionController>& work_sesh();
    static void set_work_sesh(std::shared_ptr<WorkSessionController> work_sesh);
    static const std::shared_ptr<WindowController>& window_controller();
    static void set_window_controller(std::shared_ptr<WindowController> controller);
    static const std::shared_ptr<PanelController>& the_panel();
    static void set_the_panel(std::shared_ptr<PanelController> panel);
    static const std::shared_ptr<MenuBarIconController>& menu_bar();
    static void set_menu_bar(std::shared_ptr<MenuBarIconController> menu_bar);
    static const std::shared_ptr<FloatController>& float_controller();
    static void set_float_controller(std::shared_ptr<FloatController> controller);
    // The shared calendar picker, an object of the program's controls (nil before).
    static const runtime::Value& datepicker();
    static void set_datepicker(runtime::Value picker);

    // Lets go of every object (tests start each case clean).
    static void reset();
};

} // namespace qw::app

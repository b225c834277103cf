#pragma once

#include <string>

#include "app/day/Task.h"
#include "runtime/Value.h"

namespace qw::app {

// What a task list and its rows ask of the screen that holds the list: the home screen's
// controller or the plan screen's floating list. The list calls updatePanelHeight after
// every load; its rows pass their buttons' requests on through the list.
class TaskListHolder {
public:
    virtual ~TaskListHolder() = default;

    // The panel controller, whose `sidebar_active` a row reads before it shows a hint
    // (nil where rows show none).
    virtual runtime::Value panelController() const { return runtime::Value(); }
    // The form takes the stored task for editing.
    virtual void editTask(Task) { }
    // The form takes an earlier task over as a new one.
    virtual void prepareTask(Task) { }
    // A row deleted its task: the holder's list is reloaded.
    virtual void updateTaskList() { }
    // The list loaded a day: the holder sizes itself to the list's height.
    virtual void updatePanelHeight() { }
    // A change a row asked for (a tick, a new place, a deletion) could not be stored; the
    // list shows what is stored again. The holder says so where the person looks.
    virtual void showChangeNotSaved(const std::string&) { }
};

} // namespace qw::app

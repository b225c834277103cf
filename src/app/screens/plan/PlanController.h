#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/day/Task.h"
#include "app/screens/tasklist/TaskListHolder.h"
#include "app/shell/UnsavedWork.h"
#include "platform/views/ViewController.h"
#include "runtime/Time.h"
#include "runtime/Value.h"

namespace qw::app {

class PlanLayout;
class QWNiceTextField;
class QWTaskListLayoutView;

// The plan screen ("plan"): the task, actions and why for today or tomorrow; Return or
// "Save Task" stores the task and clears the form, "Done Adding Tasks" or Escape stores
// it and goes home. Under the panel a hint box shows the planned day's tasks, or the
// day before's while the planned day has none, whose rows edit, delete or take a task
// over. The one-second check loop reads `day` to count planning time.
//
// An edit stays an edit of its stored task across shows of the overlay and switches of
// the panel, until it is saved, the form is cleared, the task is deleted or the edit is
// left with its task field empty; then what is typed is a new task. On the plan of
// another day its title names the edited task's day. A row's "Edit" or "Add Again" first
// keeps what is typed as Escape would (an edit's changes or a typed task are stored); when
// the store refuses it, the form stays as typed and the row's task is not loaded.
class PlanController : public platform::ViewController, public TaskListHolder, public UnsavedWork {
public:
    explicit PlanController(runtime::Class& cls);
    static runtime::Class& classObject();

    void preSwitch(const runtime::Value& options);
    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    runtime::Value panelController() const override { return m_controller; }
    static constexpr double height = 290;
    runtime::Value recommendedFirstResponder();
    void updateViewConstraints() override;
    void onKeyUp(std::uint16_t keyCode);
    void loadView() override;

    void save_task_action();
    void done_adding_tasks_action();
    void enter_action() { save_task_action(); }

    void editTask(Task task) override;
    void prepareTask(Task task) override;
    void updateTaskList() override;
    void updatePanelHeight() override;
    void showChangeNotSaved(const std::string& text) override;
    void controlTextDidChange(const runtime::Value& notification);
    // A task typed and not stored, or changes typed to an edited task, wait in the form
    // (whichever screen is shown, and while the overlay is hidden): quitting loses them.
    std::string lostByQuitting() const override;

    void switchDay(const std::string& word);
    void loadAlreadyTypedData();
    void setAppropriateTitle();
    void setAppropriatePlaceholders();
    // Stores the form's task; true when a row was written.
    bool saveTask();
    void resetForm();
    void initFloatBox();

    const std::string& day() const { return m_day; }
    const std::string& dayStr() const { return m_dayStr; }
    const std::shared_ptr<PlanLayout>& layout() const { return m_layout; }
    const std::optional<Task>& activeTask() const { return m_activeTask; }
    const std::shared_ptr<QWTaskListLayoutView>& floatLayout() const { return m_floatLayout; }
    const runtime::Value& taskFloat() const { return m_taskFloat; }
    std::shared_ptr<QWNiceTextField> field(const char* id) const;
    std::string titleText() const;

private:
    void setField(const char* id, const std::string& text);
    std::string fieldText(const char* id) const;
    void clearForm();
    bool formEmpty() const;
    // What the form holds that the store does not.
    enum class Unsaved { Nothing, NewTask, EditChanges };
    Unsaved unsaved() const;
    // The form edits a stored task (or did, if it has been deleted since).
    bool editing() const;
    // The stored copy of the task being edited, nil once it is deleted.
    runtime::Value storedCopyOfEdit() const;
    // The edited task is gone from the store: what is typed becomes a new task.
    void endEditOfDeletedTask();
    // An edit whose task field is empty ends when the person leaves it or comes back to
    // it: the stored task stays as it is, and the form is a fresh one again.
    void endEmptiedEdit();
    std::string editingTitle() const;
    void setEditingTitle();
    // Puts why the form's task could not be stored on the title line; `leaving` when
    // that was on the way out.
    void showSaveFailure(bool leaving);
    // What Escape does with what is typed: an edit whose task field is empty ends and
    // stores nothing; a typed task, or an edit, is stored and the form cleared; a task the
    // store refused stays in the form as typed.
    enum class Kept { NothingTyped, Stored, Refused };
    Kept storeWhatIsTyped();
    // Before other content comes into the form (another task's edit, a task taken over),
    // what is typed is kept as Escape keeps it. False when the store refused it: the title
    // says why in red, and the form stays as typed and must not take the other content.
    bool keepWhatIsTypedBeforeOtherContent();
    // Keeps what is typed before the given task comes into the form, and gives that task
    // as stored now (what was just stored may be this very task); nothing when the store
    // refused, the form then keeping the keyboard as typed.
    std::optional<Task> makeRoomFor(Task incoming);
    // The task as stored now, or the given copy when the store does not have it or cannot
    // be read.
    Task asStoredNow(Task task) const;
    // After leaving with the form's task unsaved: home names the task that waits here.
    void sayWhatWaitsInTheForm();
    // A click on the list beside the form leaves the keyboard in one of its fields: the
    // one that had it, else the task field.
    void keepFormFocused();

    runtime::Value m_controller;
    std::shared_ptr<PlanLayout> m_layout;
    std::string m_day;
    std::string m_dayStr;
    std::optional<runtime::Time> m_dayRaw;
    std::optional<Task> m_activeTask;
    std::shared_ptr<QWTaskListLayoutView> m_floatLayout;
    runtime::Value m_taskFloat = runtime::Value(false);
    // Why the last save of the form's task failed, empty after a stored one.
    std::string m_saveFailure;
    // A way out was refused because the task could not be stored; the next one leaves.
    bool m_leavingUnsaved = false;
};

} // namespace qw::app

/*
 * Tests that each day's tasks stay numbered 0, 1, 2, … without gaps through moves, completions,
 * reopenings, toggles, saves placed after the open tasks, and removals, and that a refused save or
 * database write leaves the stored day unchanged. Every test reads the result back from the tasks
 * table with SQL rather than from the Task objects. This keeps the checks on what was actually
 * written. The table-driven tests give each case its own day, so one case's renumbering cannot
 * reach another case's rows.
 */
#include <optional>
#include <string>
#include <vector>

#include "app/day/DayModelFixture.h"
#include "app/day/Task.h"
#include "lib/model/ModelClass.h"

using namespace qw::testing;
using qw::app::Task;
using qw::runtime::Value;

namespace {

// Opens the database in the constructor, so every test starts with a store that tasks can be saved
// into.
class TaskOrderTest : public DayModelFixture {
protected:
    TaskOrderTest() { open_database(); }

    // Leaving ordr empty saves the task with no order set. The EXPECT makes a failed setup save
    // show up as a failure instead of skewing the rows checked later.
    Task add(const std::string& day, const std::string& status, std::optional<std::int64_t> ordr, const std::string& text = "t")
    {
        Task task = Task::make(Value::dictionary({ { sym("task"), text }, { sym("day"), day }, { sym("status"), status } }));
        if (ordr)
            task.set("ordr", *ordr);
        EXPECT_TRUE(task.save());
        return task;
    }

    // "ordr:status" of each task of a day, by id.
    std::vector<std::string> day_rows(const std::string& day)
    {
        // coalesce turns an unset order into the text "NULL" so it can still be compared. Ordering
        // by id makes the expected list follow the order the tasks were added, not their stored
        // order.
        return column_of("SELECT coalesce(ordr, 'NULL') || ':' || status FROM tasks WHERE day = '" + day + "' ORDER BY id");
    }
};

enum class Action { Move, Complete, Reopen, Toggle };

// One table-driven case. subject is an index into the tasks in the order they were added. to is
// read only by Action::Move.
struct OrderCase {
    const char* name;
    std::vector<std::pair<const char*, std::optional<std::int64_t>>> tasks;  // status, stored order
    std::size_t subject;
    Action action;
    std::int64_t to;
    std::vector<std::string> expected;  // "ordr:status" by id
};

// The two statuses that toggling switches between. Any other status text is left alone.
const char* nd = "not-done";
const char* d = "done";

} // namespace

TEST_F(TaskOrderTest, MovesCompletionsAndReopeningsKeepEachDayNumberedWithoutGaps)
{
    // Trace of "move down past two": the task at 1 is moved to 3, the tasks at 2 and 3 each move
    // up by one, and read by id the orders are 0, 3, 1, 2. In "reopen after the open tasks", the
    // reopened task takes 2, just after the last open task, and the done task that held 2 moves to
    // 3.
    const std::vector<OrderCase> cases {
        { "move down past two", { { nd, 0 }, { nd, 1 }, { nd, 2 }, { nd, 3 } }, 1, Action::Move, 3,
            { "0:not-done", "3:not-done", "1:not-done", "2:not-done" } },
        { "move up to the top", { { nd, 0 }, { nd, 1 }, { nd, 2 }, { nd, 3 } }, 3, Action::Move, 0,
            { "1:not-done", "2:not-done", "3:not-done", "0:not-done" } },
        { "move to its own place", { { nd, 0 }, { nd, 1 }, { nd, 2 } }, 1, Action::Move, 1,
            { "0:not-done", "1:not-done", "2:not-done" } },
        { "move past the end lands last", { { nd, 0 }, { nd, 1 }, { nd, 2 } }, 0, Action::Move, 10,
            { "2:not-done", "0:not-done", "1:not-done" } },
        { "move before the start lands first", { { nd, 0 }, { nd, 1 } }, 1, Action::Move, -4, { "1:not-done", "0:not-done" } },
        // Stored orders with gaps and a duplicate are renumbered from what is stored.
        { "gaps and duplicates are closed", { { nd, 0 }, { nd, 5 }, { nd, 5 }, { nd, 9 } }, 3, Action::Move, 0,
            { "1:not-done", "2:not-done", "3:not-done", "0:not-done" } },
        { "complete the only task", { { nd, 0 } }, 0, Action::Complete, 0, { "0:done" } },
        { "complete the first of three", { { nd, 0 }, { nd, 1 }, { nd, 2 } }, 0, Action::Complete, 0,
            { "2:done", "0:not-done", "1:not-done" } },
        { "reopen after the open tasks", { { nd, 0 }, { nd, 1 }, { d, 2 }, { d, 3 } }, 3, Action::Reopen, 0,
            { "0:not-done", "1:not-done", "3:done", "2:not-done" } },
        { "reopen the only done task", { { d, 0 }, { nd, 1 } }, 0, Action::Reopen, 0, { "1:not-done", "0:not-done" } },
        { "toggle a done task", { { nd, 0 }, { d, 1 } }, 1, Action::Toggle, 0, { "0:not-done", "1:not-done" } },
        { "toggle an open task", { { nd, 0 }, { nd, 1 } }, 0, Action::Toggle, 0, { "1:done", "0:not-done" } },
        { "toggle leaves another status alone", { { "later", 4 } }, 0, Action::Toggle, 0, { "4:later" } },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own day, 2024-02-10 for the first and one day later for each after
        // it, so no case sees an earlier case's tasks.
        const std::string day = "2024-02-" + std::to_string(10 + n++);
        std::vector<Task> tasks;
        for (const auto& [status, ordr] : c.tasks)
            tasks.push_back(add(day, status, ordr));
        // A task of the previous day with the same orders is never touched.
        add("2024-01-31", nd, 1);
        Task& subject = tasks[c.subject];
        switch (c.action) {
        case Action::Move:
            EXPECT_TRUE(subject.changeOrder(c.to));
            break;
        case Action::Complete:
            EXPECT_TRUE(subject.markComplete());
            break;
        case Action::Reopen:
            EXPECT_TRUE(subject.markNotComplete());
            break;
        case Action::Toggle: {
            const bool other = subject.status() != Task::done && subject.status() != Task::not_done;
            // For a done or not-done task, toggleStatus is expected to return true. For any other
            // status it returns nullopt and the stored row stays as it was.
            EXPECT_EQ(subject.toggleStatus(), other ? std::nullopt : std::optional<bool>(true));
            break;
        }
        }
        EXPECT_EQ(day_rows(day), c.expected);
    }
    // One 2024-01-31 task was added per case, each at order 1. Only the value 1 remaining shows
    // that no case renumbered that day.
    EXPECT_EQ(column_of("SELECT DISTINCT ordr FROM tasks WHERE day = '2024-01-31'"), (std::vector<std::string> { "1" }));
}

TEST_F(TaskOrderTest, AMoveReadsTheStoredOrdersNotTheOnesInMemory)
{
    Task first = add("2024-03-01", nd, 0, "first");
    Task second = add("2024-03-01", nd, 1, "second");
    Task third = add("2024-03-01", nd, 2, "third");
    // Another copy of the first task moves it to the end; this copy still thinks it is at 0.
    Task(Task::model().find_by_id(first.id())).changeOrder(2);
    // Confirms this copy really holds the old order 0, so the move that follows would go wrong if
    // it trusted memory.
    ASSERT_EQ(first.ordr(), 0);
    // Second is moved to the 0 it already holds. Going by the stored orders keeps first at 2
    // instead of at the 0 this copy still holds.
    EXPECT_TRUE(second.changeOrder(0));
    EXPECT_EQ(column_of("SELECT task || ':' || ordr FROM tasks ORDER BY ordr"),
        (std::vector<std::string> { "second:0", "third:1", "first:2" }));
}

TEST_F(TaskOrderTest, ARefusedSaveLeavesTheWholeDayAsItWas)
{
    Task first = add("2024-03-02", nd, 0, "first");
    add("2024-03-02", nd, 1, "second");
    first.set("task", "");
    // An empty text fails validation, so the move returns false and neither task's stored order
    // changes.
    EXPECT_FALSE(first.changeOrder(1));
    EXPECT_EQ(column_of("SELECT task || ':' || ordr FROM tasks ORDER BY id"), (std::vector<std::string> { "first:0", "second:1" }));
}

TEST_F(TaskOrderTest, NewRecordsReadTheirDeclaredDefaults)
{
    // A record made with no values reads the model's declared defaults before anything is saved.
    Task task = Task::make();
    EXPECT_EQ(task.day(), "0000-00-00");
    EXPECT_EQ(task.status(), "not-done");
    EXPECT_EQ(task.ordr(), std::nullopt);
    EXPECT_FALSE(task.save());  // a task needs its text
    task.set("task", "");
    EXPECT_FALSE(task.save());
    // error_messages is a list holding one dictionary that maps the field to its message.
    EXPECT_EQ(task.record().send("error_messages"),
        Value::list({ Value::dictionary({ { sym("task"), "incorrect value supplied for task -- should be non-empty." } }) }));
    // Blanks are a text, stored as typed.
    task.set("task", "   ");
    task.set("day", "1999-01-01");
    // Blanks count as text and are accepted, as the bracketed read-back confirms.
    EXPECT_TRUE(task.save());
    EXPECT_EQ(column_of("SELECT '[' || task || ']' FROM tasks WHERE day = '1999-01-01'"), (std::vector<std::string> { "[   ]" }));
    task.set("day", "0000-00-00");
    // The PlanningStat and WorkSession defaults are checked here too, and a WorkSession left at
    // its defaults does not save.
    EXPECT_EQ(qw::app::PlanningStat::model().create_record().send("day"), Value("0000-00-00"));
    Value session = qw::app::WorkSession::model().create_record();
    EXPECT_EQ(session.send("stamp"), Value("0000-00-00 00:00:00"));
    EXPECT_EQ(session.send("status"), Value("not-started"));
    EXPECT_FALSE(session.as<qw::model::Record>().save());

    // setDay takes the day from the local clock, which is set here to 13:00 on 6 May 2024.
    set_local_time(2024, 5, 6, 13);
    task.setDay();
    EXPECT_EQ(task.day(), "2024-05-06");
    // Exactly these two indexes exist on the tasks table.
    EXPECT_EQ(column_of("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tasks' ORDER BY name"),
        (std::vector<std::string> { "tasks_day_idx", "tasks_id_idx" }));
}

TEST_F(TaskOrderTest, SavingAfterTheOpenTasksPlacesNewAndEditedTasksWithoutGaps)
{
    struct SaveCase {
        const char* name;
        std::vector<const char*> statuses;  // stored at 0, 1, 2, ...
        std::optional<std::size_t> edited;  // nothing: a new task is saved
        std::vector<std::string> expected;  // names in stored order
    };
    // Trace of "edited done task heads the done tasks": the order is t0, t1, t2. The edited t2
    // moves in front of the other done task, giving t0, t2, t1, renumbered 0, 1, 2.
    const std::vector<SaveCase> cases {
        { "new after the open, before the done", { nd, nd, d }, std::nullopt, { "t0", "t1", "new", "t2" } },
        { "new into an empty day", {}, std::nullopt, { "new" } },
        { "new when every task is done", { d, d }, std::nullopt, { "new", "t0", "t1" } },
        { "new after a deleted task's gap", { nd, nd, nd }, std::nullopt, { "t0", "t2", "new" } },
        { "edited open task ends the open tasks", { nd, nd, d }, 0, { "t1", "t0", "t2" } },
        { "edited done task heads the done tasks", { nd, d, d }, 2, { "t0", "t2", "t1" } },
        { "edited last open task stays", { nd, nd }, 1, { "t0", "t1" } },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string day = "2024-04-" + std::to_string(10 + n++);
        std::vector<Task> tasks;
        for (std::size_t i = 0; i < c.statuses.size(); ++i)
            tasks.push_back(add(day, c.statuses[i], static_cast<std::int64_t>(i), "t" + std::to_string(i)));
        // The case table has no flag for a removal, so the case's name selects it. Removing t1
        // first closes its gap, so the new task lands at order 2.
        if (std::string(c.name).find("deleted") != std::string::npos) {
            ASSERT_TRUE(tasks[1].remove());
        }
        if (c.edited) {
            Task& task = tasks[*c.edited];
            task.set("why", "changed");
            EXPECT_TRUE(task.saveAfterOpenTasks());
        } else {
            Task task = Task::make(Value::dictionary({ { sym("task"), "new" }, { sym("day"), day } }));
            EXPECT_TRUE(task.saveAfterOpenTasks());
            EXPECT_FALSE(task.id().isNil());
        }
        // The names must come in the expected order, and the orders that follow must be exactly 0
        // to n−1.
        EXPECT_EQ(column_of("SELECT task FROM tasks WHERE day = '" + day + "' ORDER BY ordr"), c.expected);
        std::vector<std::string> orders;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            orders.push_back(std::to_string(i));
        EXPECT_EQ(column_of("SELECT ordr FROM tasks WHERE day = '" + day + "' ORDER BY ordr"), orders);
    }
    // Three cases edit a task, and each edit stores why = 'changed'. A count of 3 shows every
    // edited task was saved.
    EXPECT_EQ(column_of("SELECT count(*) FROM tasks WHERE why = 'changed'"), (std::vector<std::string> { "3" }));
}

TEST_F(TaskOrderTest, RemovingATaskClosesTheGapOfItsDayOnly)
{
    Task first = add("2024-05-01", nd, 0, "first");
    Task second = add("2024-05-01", nd, 1, "second");
    add("2024-05-01", d, 2, "third");
    add("2024-05-02", nd, 0, "other day");
    add("2024-05-02", nd, 1, "other day 2");
    // Removing second moves third from 2 to 1. The other day's tasks keep their orders.
    EXPECT_TRUE(second.remove());
    EXPECT_EQ(column_of("SELECT day || ' ' || task || ':' || ordr FROM tasks ORDER BY day, ordr"),
        (std::vector<std::string> { "2024-05-01 first:0", "2024-05-01 third:1", "2024-05-02 other day:0", "2024-05-02 other day 2:1" }));
    // Removing it again, or a task never stored, changes nothing.
    EXPECT_FALSE(second.remove());
    // A task that was never saved has nothing to remove, so remove returns false.
    EXPECT_FALSE(Task::make(Value::dictionary({ { sym("task"), "x" }, { sym("day"), "2024-05-01" } })).remove());
    EXPECT_TRUE(first.remove());
    EXPECT_EQ(column_of("SELECT task || ':' || ordr FROM tasks WHERE day = '2024-05-01'"), (std::vector<std::string> { "third:0" }));
}

// The triggers abort writes at the database level, so these calls fail after validation has
// passed.
TEST_F(TaskOrderTest, ADatabaseThatRefusesTheWriteLeavesTheDayAsItWas)
{
    Task first = add("2024-06-01", nd, 0, "first");
    Task second = add("2024-06-01", nd, 1, "second");
    const std::vector<std::string> before { "first:0", "second:1" };
    // Every insert and update of a task is refused from now on, and so is a delete.
    for (const char* when : { "INSERT", "UPDATE", "DELETE" })
        adapter_->db().exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when + " ON tasks BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Task added = Task::make(Value::dictionary({ { sym("task"), "new" }, { sym("day"), "2024-06-01" } }));
    // Neither a new task nor an edited one can be written, and both saves report false.
    EXPECT_FALSE(added.saveAfterOpenTasks());
    first.set("task", "edited");
    EXPECT_FALSE(first.saveAfterOpenTasks());
    EXPECT_FALSE(second.remove());
    // The failed remove leaves the task marked as still stored.
    EXPECT_FALSE(second.stored().deleted());
    EXPECT_EQ(column_of("SELECT task || ':' || ordr FROM tasks ORDER BY ordr"), before);
    // With updates allowed the day is renumbered, but the refused delete rolls that back.
    adapter_->db().exec("DROP TRIGGER refuse_UPDATE");
    // The renumbering update of the rows after first succeeds, but the delete is refused. Because
    // nothing changes, the update must have been undone along with it.
    EXPECT_FALSE(first.remove());
    EXPECT_FALSE(first.stored().deleted());
    EXPECT_EQ(column_of("SELECT task || ':' || ordr FROM tasks ORDER BY ordr"), before);
}

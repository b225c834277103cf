#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/Class.h"
#include "runtime/Value.h"

namespace qw::app {

// One planned task of a day (table `tasks`), as a typed handle on its record. The tasks
// of a day carry the orders 0, 1, 2, ... without gaps, open tasks before done ones; the
// operations that move a task renumber its whole day in one transaction from the orders
// stored at that moment, so a stale order in memory can neither leave a gap nor give
// two tasks the same place.
class Task {
public:
    static constexpr const char* done = "done";
    static constexpr const char* not_done = "not-done";

    // The record class, declared at the first call (`day` carries an index).
    static runtime::Class& record_class();
    static model::ModelClass& model() { return model::ModelClass::of(record_class()); }

    // A new, unsaved task with the given column values (a dictionary, or nil).
    static Task make(const runtime::Value& attributes = runtime::Value());

    // TypeError when the value is no record of the Task class.
    explicit Task(runtime::Value record);

    const runtime::Value& record() const { return record_; }
    model::Record& stored() const { return record_.as<model::Record>(); }

    runtime::Value id() const { return stored().id(); }
    std::string task() const;
    std::string day() const;
    std::string status() const;
    // The position within the day, nothing while it has none.
    std::optional<std::int64_t> ordr() const;
    void set(const char* column, const runtime::Value& value);

    bool save() { return stored().save(); }

    // "done" becomes not done and "not-done" done; nothing happens, and nothing is
    // answered, for any other status.
    std::optional<bool> toggleStatus();
    // Moves the task to position `n` of its day (clamped to the day's positions): the
    // day's other tasks are read in their stored order, the task is placed among them and
    // every task of the day is saved with its new position, all in one transaction. False,
    // with nothing stored, when a save is refused (a task without text).
    bool changeOrder(std::int64_t n);
    // Stores the task, inserting a new one, at position `n` of its day (clamped), the
    // day's other tasks renumbered around it, in one transaction: changeOrder for a record
    // that may not be stored yet. False, with nothing stored, when a save is refused.
    bool saveAt(std::int64_t n) { return changeOrder(n); }
    // Stores the task right after the other open tasks of its day, read inside the same
    // transaction: a new or open task ends the open tasks, a done one heads the done ones.
    bool saveAfterOpenTasks();
    // Removes the task from the store and renumbers the rest of its day 0…n−1, in one
    // transaction. False, with nothing changed, when the task is not stored or a save
    // of the day is refused.
    bool remove();
    // Status "done" and the last position of the day; saved.
    bool markComplete();
    // Status "not-done" and the position right after the day's other open tasks; saved.
    bool markNotComplete();
    // `day` becomes today's day text; not saved.
    void setDay();

private:
    runtime::Value day_value() const { return stored().get_attr("day"); }
    // Places the task at position `n` among the day's other stored tasks (the position
    // answered by `place`, called inside the transaction with those tasks) and saves
    // them all; false and rolled back when a save is refused.
    std::vector<runtime::Value> others_of_day() const;
    static bool renumber(const std::vector<runtime::Value>& day);
    bool place_in_day(const std::function<std::size_t(const std::vector<runtime::Value>&)>& place);

    runtime::Value record_;
};

} // namespace qw::app

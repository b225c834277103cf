/*
 * Task wraps a Task record and keeps each day's orders dense. Every move reads the day's other
 * stored tasks by ordr then id, inserts this record at an index chosen by a rule, and saves the
 * whole list as 0, 1, 2, ... inside one model transaction. A refused save rolls the transaction
 * back and answers false.
 */
#include "app/day/Task.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "app/day/RecordSupport.h"
#include "lib/conveniences/DateText.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/TransactionRolledBack.h"

namespace qw::app {

using runtime::Value;

namespace {

using qw::runtime::sym;

std::string text_of(const Value& value)
{
    return value.isText() ? value.asText() : std::string();
}

} // namespace

runtime::Class& Task::record_class()
{
    static runtime::Class& record_class = define_record_type("Task",
        {
            { sym("task"), sym("string") },
            { sym("detail"), sym("string") },
            { sym("why"), sym("string") },
            { sym("day"), column_type("string", "0000-00-00", true) },
            { sym("ordr"), sym("integer") },
            { sym("last_ordr"), sym("integer") },
            { sym("status"), column_type("string", not_done) },
        },
        true);
    return record_class;
}

Task Task::make(const Value& attributes)
{
    return Task(model().create_record(attributes));
}

Task::Task(Value record) : record_(std::move(record))
{
    // The class check accepts subclasses and throws otherwise, so every Task handle wraps a record
    // of the Task class.
    if (!record_.as<model::Record>().model().record_class().isSubclassOf(record_class()))
        throw std::invalid_argument("not a task record");
}

std::string Task::task() const
{
    return text_of(stored().get_attr("task"));
}

std::string Task::day() const
{
    return text_of(stored().get_attr("day"));
}

std::string Task::status() const
{
    return text_of(stored().get_attr("status"));
}

std::optional<std::int64_t> Task::ordr() const
{
    Value value = stored().get_attr("ordr");
    // Nil gives no position; any other stored value goes through integer_value, so a text with no
    // leading number reads as 0.
    if (value.isNil())
        return std::nullopt;
    return integer_value(value);
}

void Task::set(const char* column, const Value& value)
{
    stored().set_attr(runtime::Symbol(column), value);
}

std::optional<bool> Task::toggleStatus()
{
    const std::string current = status();
    if (current == done)
        return markNotComplete();
    if (current == not_done)
        return markComplete();
    return std::nullopt;
}

bool Task::changeOrder(std::int64_t n)
{
    return place_in_day([n](const std::vector<Value>& others) {
        // A negative n puts the task first and one past the others' count puts it last: with three
        // others, n = 7 clamps to index 3, after all of them.
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(others.size())));
    });
}

bool Task::saveAfterOpenTasks()
{
    return place_in_day([](const std::vector<Value>& others) {
        // The index is the count of other tasks not done; with the others ordered open, open,
        // done, the task lands at index 2, between the open and the done ones.
        return static_cast<std::size_t>(std::count_if(others.begin(), others.end(),
            [](const Value& other) { return Task(other).status() != done; }));
    });
}

std::vector<Value> Task::others_of_day() const
{
    std::vector<Value> day;
    const Value own_id = id();
    model()
        .where({ Value::dictionary({ { sym("day"), day_value() } }) })
        .order(Value::list({ sym("ordr"), sym("id") }))
        .each([&](const Value& other) {
            // An unsaved record has a nil id and excludes nothing, while a saved one leaves out
            // its own row, so place_in_day inserts it exactly once.
            if (own_id.isNil() || !(other.as<model::Record>().id() == own_id))
                day.push_back(other);
        });
    return day;
}

bool Task::place_in_day(const std::function<std::size_t(const std::vector<Value>&)>& place)
{
    auto& tasks = model();
    try {
        Value saved = tasks.transaction([&]() -> Value {
            std::vector<Value> day = others_of_day();
            // The rule's answer is capped at the day's size, so the insert never goes past the
            // end.
            const std::size_t position = std::min(place(day), day.size());
            day.insert(day.begin() + static_cast<std::ptrdiff_t>(position), record_);
            if (!renumber(day)) {
                // A refused save undoes the new orders already saved earlier in this loop, so the
                // day never keeps a partial renumbering.
                tasks.db_adapter()->rollback_open_transaction();
                return false;
            }
            return true;
        });
        return saved.truthy();
    } catch (const model::TransactionRolledBack&) {
        return false;
    }
}

bool Task::renumber(const std::vector<Value>& day)
{
    for (std::size_t i = 0; i < day.size(); ++i) {
        auto& record = day[i].as<model::Record>();
        record.set_attr("ordr", static_cast<std::int64_t>(i));
        if (!record.save())
            return false;
    }
    return true;
}

bool Task::remove()
{
    // An unsaved or already deleted task has no row to remove, so nothing is touched.
    if (id().isNil() || stored().deleted())
        return false;
    auto& tasks = model();
    try {
        Value removed = tasks.transaction([&]() -> Value {
            // The others are renumbered first, so that a refused save leaves this record
            // as it was, not marked deleted while its row comes back with the rollback.
            if (!renumber(others_of_day())) {
                tasks.db_adapter()->rollback_open_transaction();
                return false;
            }
            if (stored().delete_record().isFalse()) {
                tasks.db_adapter()->rollback_open_transaction();
                return false;
            }
            return true;
        });
        return removed.truthy();
    } catch (const model::TransactionRolledBack&) {
        return false;
    }
}

bool Task::markComplete()
{
    // The count is read before the status changes. With the task among the day's stored rows, a
    // count of 4 gives position 3, after its three others.
    const std::int64_t count = model().where({ Value::dictionary({ { sym("day"), day_value() } }) }).count();
    set("status", done);
    return changeOrder(count - 1);
}

bool Task::markNotComplete()
{
    // This counts the day's open tasks other than this one, with the id filter only once it has an
    // id; two such tasks give position 2, right after them.
    Value open = Value::dictionary({ { sym("day"), day_value() }, { sym("status"), Value::dictionary({ { sym("!="), done } }) } });
    if (!id().isNil())
        open.asDictionary().set(sym("id"), Value::dictionary({ { sym("!="), id() } }));
    const std::int64_t count = model().where({ open }).count();
    set("status", not_done);
    return changeOrder(count);
}

void Task::setDay()
{
    set("day", conveniences::string_with_format(runtime::Time::now(), runtime::Symbol("ymd")));
}

} // namespace qw::app

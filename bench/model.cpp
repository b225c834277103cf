// The record layer against raw SQLite on the same file: 10,000 tasks over 1,000 days (10 a
// day), with the index on `day`. Saving one stored task (an UPDATE of every column), saving
// a new one (INSERT and its id), and loading a middle day's tasks in order. Both sides use
// the same file, journal mode and `synchronous` setting, with a warm cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "lib/model/DBHAdapter.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"

using namespace qw::model;
using qw::runtime::Value;

namespace {

Value sym(const char* name)
{
    return Value::symbol(name);
}

// Builds a distinct date text for each day index from a calendar of 12 months of 28 days, so a
// year spans 336 days; snprintf writes month and day, and substr(4) drops the first four
// characters for the year 2000 + day / 336. For example, day 500 gives 500 / 336 = 1, 500 / 28 %
// 12 = 5 and 500 % 28 = 24, so "2001-06-25".
std::string day_text(int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "2024-%02d-%02d", 1 + day / 28 % 12, 1 + day % 28);
    return std::to_string(2000 + day / 336) + std::string(text).substr(4);
}

// One row of the tasks table, in column order, for the raw SQLite side.
struct TaskRow {
    std::int64_t id;
    std::string day;
    std::int64_t ordr;
    std::string task;
    std::string status;
};

// One database of 10,000 tasks shared by every benchmark of the run.
class Fixture {
public:
    // A function-local static, built on the first call, so the 10,000 rows are inserted once per
    // process and every benchmark works on the same file.
    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }

    ModelClass& model() { return *model_; }
    sqlite3* raw() { return raw_; }
    const std::string& middle_day() const { return middle_day_; }

private:
    Fixture()
    {
        // The folder is named per process id, and anything left there is removed first.
        // XDG_DATA_HOME is set before DBHAdapter::create runs.
        folder_ = std::filesystem::temp_directory_path() / ("qw-bench-model-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        adapter_ = DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { sym("logger"), false }, { sym("ns_log"), false } }));
        auto& cls = ModelClass::define("BenchTask");
        model_ = &ModelClass::of(cls);
        model_->set_table_name("tasks");
        model_->columns({ Value::dictionary({
            { sym("day"), Value::dictionary({ { sym("type"), sym("string") }, { sym("default"), "0000-00-00" }, { sym("index"), true } }) },
            { sym("ordr"), sym("integer") },
            { sym("task"), sym("string") },
            { sym("status"), Value::dictionary({ { sym("type"), sym("string") }, { sym("default"), "not-done" } }) },
        }) });
        // The table, with its index on day, must exist before the inserts. The raw connection
        // below opens without SQLITE_OPEN_CREATE, so this step must also come first.
        model_->create_table();
        // All 10,000 saves run inside one transaction rather than one each.
        model_->transaction([&] {
            for (int day = 0; day < 1000; ++day) {
                for (int i = 0; i < 10; ++i) {
                    model_->create_record(Value::dictionary({ { sym("day"), day_text(day) }, { sym("ordr"), i },
                                              { sym("task"), "Task " + std::to_string(i) + " of the day" } }))
                        .as<Record>()
                        .save();
                }
            }
            return Value();
        });
        middle_day_ = day_text(500);
        // The raw connection opens the path the adapter reports, so both sides read and write the
        // same database.
        sqlite3_open_v2(adapter_->db_path().c_str(), &raw_, SQLITE_OPEN_READWRITE, nullptr);
    }
    // The raw connection is closed before the folder holding its file is removed.
    ~Fixture()
    {
        sqlite3_close_v2(raw_);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    std::shared_ptr<DBHAdapter> adapter_;
    ModelClass* model_ = nullptr;
    sqlite3* raw_ = nullptr;
    std::string middle_day_;
};

void RecordSaveStoredTask(benchmark::State& state)
{
    auto& fixture = Fixture::get();
    // The record is loaded once, outside the timed loop, so each iteration times only the change
    // and the save.
    Value task = fixture.model().find_by_id(5000);
    int n = 0;
    for (auto _ : state) {
        // A new text each iteration, such as "Edited 0" and then "Edited 1", means every save
        // carries a changed value.
        task.send("task=", { Value("Edited " + std::to_string(n++)) });
        benchmark::DoNotOptimize(task.as<Record>().save());
    }
}
BENCHMARK(RecordSaveStoredTask);

void RawSaveStoredTask(benchmark::State& state)
{
    auto& fixture = Fixture::get();
    sqlite3_stmt* update = nullptr;
    // Prepared once, outside the loop, and every column is bound on each pass to match the record
    // layer's UPDATE of every column.
    sqlite3_prepare_v2(fixture.raw(),
        "UPDATE tasks SET day = ?, ordr = ?, task = ?, status = ? WHERE id = ?", -1, &update, nullptr);
    TaskRow row { 5000, fixture.middle_day(), 3, "", "not-done" };
    int n = 0;
    for (auto _ : state) {
        row.task = "Edited " + std::to_string(n++);
        // SQLITE_TRANSIENT makes SQLite copy each text, so reassigning row.task on the next pass
        // does not touch bound data.
        sqlite3_bind_text(update, 1, row.day.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, row.ordr);
        sqlite3_bind_text(update, 3, row.task.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 4, row.status.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 5, row.id);
        benchmark::DoNotOptimize(sqlite3_step(update));
        // A statement must be reset before it can be stepped again.
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
}
BENCHMARK(RawSaveStoredTask);

void RecordSaveNewTask(benchmark::State& state)
{
    auto& fixture = Fixture::get();
    for (auto _ : state) {
        // Each iteration inserts a fresh row, so the table grows by one row per iteration. Status
        // is left to its column default.
        Value task = fixture.model().create_record(
            Value::dictionary({ { sym("day"), "2099-01-01" }, { sym("ordr"), 1 }, { sym("task"), "New task" } }));
        benchmark::DoNotOptimize(task.as<Record>().save());
    }
}
BENCHMARK(RecordSaveNewTask);

void RawSaveNewTask(benchmark::State& state)
{
    auto& fixture = Fixture::get();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(fixture.raw(), "INSERT INTO tasks (day, ordr, task, status) VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (auto _ : state) {
        // Status is passed explicitly here as "not-done", the value the record layer's column
        // default gives.
        TaskRow row { 0, "2099-01-01", 1, "New task", "not-done" };
        sqlite3_bind_text(insert, 1, row.day.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, row.ordr);
        sqlite3_bind_text(insert, 3, row.task.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, row.status.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        // The id is read after the step on the same connection, standing in for the id the record
        // layer assigns on save.
        row.id = sqlite3_last_insert_rowid(fixture.raw());
        benchmark::DoNotOptimize(row);
    }
    sqlite3_finalize(insert);
}
BENCHMARK(RawSaveNewTask);

void RecordLoadDay(benchmark::State& state)
{
    auto& fixture = Fixture::get();
    for (auto _ : state) {
        // The scope is rebuilt on every pass, and to_a loads its rows, so query building and row
        // loading are both timed.
        SQLScope day = fixture.model().order(sym("ordr")).where({ Value::dictionary({ { sym("day"), fixture.middle_day() } }) });
        benchmark::DoNotOptimize(day.to_a());
    }
}
BENCHMARK(RecordLoadDay);

void RawLoadDay(benchmark::State& state)
{
    auto& fixture = Fixture::get();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(fixture.raw(), "SELECT id, day, ordr, task, status FROM tasks WHERE day = ? ORDER BY ordr ASC", -1,
        &select, nullptr);
    for (auto _ : state) {
        std::vector<TaskRow> rows;
        sqlite3_bind_text(select, 1, fixture.middle_day().c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Each text column is copied into a std::string, so the rows outlive the reset of the
            // statement.
            auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, i))); };
            rows.push_back({ sqlite3_column_int64(select, 0), text(1), sqlite3_column_int64(select, 2), text(3), text(4) });
        }
        // The reset lets the statement run again on the next pass, where day is bound anew.
        sqlite3_reset(select);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
}
BENCHMARK(RawLoadDay);

} // namespace

BENCHMARK_MAIN();

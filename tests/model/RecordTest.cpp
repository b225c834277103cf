/*
 * Tests the record layer against a SQLite file in a temporary data folder: column declarations and
 * casts, saving, finding, updating and deleting, SQL scopes and their exact statement text, and
 * failure handling. The failures covered are failed reads, refused saves and deletes, rate-limited
 * logging and busy locks. The tests also cover validations, hooks and class-level operations
 * reached by message. Classes are made with ModelClass::define on the runtime singleton, and
 * task_class reuses one that already exists under the same name. RecordTest opens a DBHAdapter on
 * records.db with logging off. Expected SQL is checked against to_sql or against the statements
 * that SqliteTrace records on the adapter's connection.
 */
#include <functional>
#include <memory>
#include <variant>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/SqlColumn.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/EmptyResponseError.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/RefusedSaveLog.h"
#include "lib/model/Registration.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseBusyError.h"
#include "lib/model/sqlite/Transaction.h"
#include "lib/model/sqlite/TransactionRolledBack.h"
#include "lib/support/core_ext/RegexpObject.h"
#include "lib/support/inflection/InflectionRule.h"
#include "lib/support/Registration.h"
#include "common/LogCapture.h"
#include "model/ScopedEnvironment.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/FakeClock.h"
#include "model/SqliteTrace.h"
#include "model/TempFolder.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using namespace qw::model;
using namespace std::chrono_literals;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

Value quiet()
{
    // Options that turn off both the logger and ns_log, handed to DBHAdapter::create.
    return Value::dictionary({ { sym("logger"), false }, { sym("ns_log"), false } });
}

// A task table like the program's: day with a default, order, text and status.
qw::runtime::Class& task_class(const char* name)
{
    auto& runtime = qw::runtime::Runtime::instance();
    // A class already in the runtime is returned as it is, so a second call with the same name
    // does not declare its columns again.
    if (auto existing = runtime.constant(name))
        return existing->as<qw::runtime::Class>();
    auto& cls = ModelClass::define(name);
    // A bare symbol gives only a column type; a nested dictionary gives the type together with a
    // default.
    ModelClass::of(cls).columns({ Value::dictionary({
        { sym("day"), Value::dictionary({ { sym("type"), sym("string") }, { sym("default"), "0000-00-00" } }) },
        { sym("ordr"), sym("integer") },
        { sym("task"), sym("string") },
        { sym("status"), Value::dictionary({ { sym("type"), sym("string") }, { sym("default"), "not-done" } }) },
    }) });
    return cls;
}

Record& as_record(const Value& v)
{
    // Views a runtime value as the Record object behind it.
    return v.as<Record>();
}

class RecordTest : public ::testing::Test {
protected:
    // Declaration order again sets the variable from the folder before the adapter is created.
    RecordTest()
        : data_home_("XDG_DATA_HOME", folder_.path().string())
        , adapter_(DBHAdapter::create("records.db", quiet(), 100ms))
    {
    }

    // Rows of a table read with a connection of its own.
    std::vector<std::string> column_of(const std::string& sql) { return qw::testing::first_column(adapter_->db_path(), sql); }

    TempFolder folder_;
    ScopedEnvironment data_home_;
    std::shared_ptr<DBHAdapter> adapter_;
};

} // namespace

TEST_F(RecordTest, ColumnsDefaultsAndCastsOnAssignment)
{
    auto& model = ModelClass::of(task_class("ColumnsTask"));
    // id is added in front of the declared columns, which keep their declared order.
    EXPECT_EQ(model.column_names(), (std::vector<Symbol> { "id", "day", "ordr", "task", "status" }));
    // The table name is the class name in snake case, pluralized: ColumnsTask becomes
    // columns_tasks.
    EXPECT_EQ(model.table_name(), "columns_tasks");

    // false is given for status, yet status reads back as its default. ordr has neither a value
    // nor a default, so it is absent from the attributes.
    Value task = model.create_record(Value::dictionary({ { sym("status"), false } }));
    Record& record = as_record(task);
    EXPECT_EQ(task.send("day"), Value("0000-00-00"));
    EXPECT_EQ(task.send("status"), Value("not-done"));
    EXPECT_FALSE(record.attributes().asDictionary().contains(sym("ordr")));
    EXPECT_TRUE(record.new_record());
    EXPECT_TRUE(record.dirty());
    // A new record has no id, so to_i gives 0.
    EXPECT_EQ(task.send("to_i"), Value(0));

    // Assignment casts to the column type, so "12abc" keeps its leading digits as 12. It answers
    // true when the value changes.
    EXPECT_EQ(task.send("ordr=", { "12abc" }), Value(true));
    EXPECT_EQ(task.send("ordr"), Value(12));
    EXPECT_EQ(task.send("task=", { 5 }), Value(true));
    EXPECT_EQ(task.send("task"), Value("5"));
    // "5" equals the text already cast from 5, so the assignment answers nil.
    EXPECT_EQ(task.send("task=", { "5" }), Value());  // unchanged
    // A list has no integer cast, so the assignment raises NoMethodError and the old value 12
    // stays.
    EXPECT_THROW(task.send("ordr=", { Value::list() }), qw::runtime::NoMethodError);
    EXPECT_EQ(task.send("ordr"), Value(12));

    // A key that is no column is kept as given and read by name.
    task.send("attributes=", { Value::dictionary({ { sym("_sql_count"), 3 } }) });
    EXPECT_EQ(task.send("_sql_count"), Value(3));
    // A name that is neither a column nor an attribute key raises NoMethodError.
    EXPECT_THROW(task.send("nothing_here"), qw::runtime::NoMethodError);

    // read wraps an existing row: the record is neither new nor dirty, and defaults fill the
    // columns the row lacks.
    Value loaded = model.read(Value::dictionary({ { sym("id"), 3 }, { sym("task"), "op_id" } }));
    EXPECT_FALSE(as_record(loaded).new_record());
    EXPECT_FALSE(as_record(loaded).dirty());
    // to_s writes one name: value line per column in column order, with an empty value for the
    // missing ordr.
    EXPECT_EQ(as_record(loaded).to_s(), "id: 3\nday: 0000-00-00\nordr: \ntask: op_id\nstatus: not-done\n");
    // Records with the same id compare equal even when their other attributes differ.
    EXPECT_EQ(loaded, model.read(Value::dictionary({ { sym("id"), 3 } })));
    // A new record without an id is not equal to another new record.
    EXPECT_FALSE(task == model.create_record());
}

TEST_F(RecordTest, DeclarationErrors)
{
    auto& model = ModelClass::of(ModelClass::define("DeclarationErrorsKeyVal"));
    try {
        // A plain number is neither a symbol nor a hash, so columns refuses it with this message.
        model.columns({ 42 });
        FAIL();
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "arguments to `columns' must be a symbol, a hash, or a hash of hashes -- was 42.");
    }
    // The test expects a column named description to be refused.
    EXPECT_THROW(model.columns({ Value::dictionary({ { sym("description"), sym("string") } }) }),
        qw::runtime::ArgumentError);
    // Text names declare columns without a type.
    model.columns({ "key", "val" });
    EXPECT_EQ(model.column_names(), (std::vector<Symbol> { "id", "key", "val" }));
    // The pluralization applies only to the last word: DeclarationErrorsKeyVal becomes
    // declaration_errors_key_vals.
    EXPECT_EQ(model.table_name(), "declaration_errors_key_vals");
}

TEST_F(RecordTest, SaveFindUpdateAndDeleteRoundTrip)
{
    auto& model = ModelClass::of(task_class("RoundTripTask"));
    // table_exists is false until create_table has run.
    EXPECT_FALSE(model.table_exists());
    model.create_table();
    EXPECT_TRUE(model.table_exists());

    // The task text holds a single quote and double quotes, and they must survive quoting in the
    // SQL on the way in and out.
    Value task = model.create_record(Value::dictionary({ { sym("day"), "2024-05-01" }, { sym("task"), "it's \"done\"" }, { sym("ordr"), 2 } }));
    Record& record = as_record(task);
    ASSERT_TRUE(record.save());
    // The first row of a fresh table gets id 1, and the save clears the new and dirty marks.
    EXPECT_EQ(record.id(), Value(1));
    EXPECT_FALSE(record.new_record());
    EXPECT_FALSE(record.dirty());

    Value found = model.find_by_id(1);
    ASSERT_FALSE(found.isNil());
    EXPECT_EQ(found.send("task"), Value("it's \"done\""));
    EXPECT_EQ(found.send("ordr"), Value(2));
    EXPECT_FALSE(as_record(found).new_record());

    task.send("status=", { "done" });
    EXPECT_TRUE(record.save());
    EXPECT_EQ(column_of("SELECT status FROM round_trip_tasks"), (std::vector<std::string> { "done" }));
    // The upper-case text still matches the stored row, so this comparison ignores case.
    EXPECT_EQ(model.where({ Value::dictionary({ { sym("task"), "IT'S \"DONE\"" } }) }).count(), 1);
    EXPECT_TRUE(model.find_by_id(2).isNil());

    // The first delete answers true; a second answers nil; a deleted record can no longer be
    // saved.
    EXPECT_EQ(record.delete_record(), Value(true));
    EXPECT_TRUE(record.deleted());
    EXPECT_EQ(record.delete_record(), Value());
    EXPECT_FALSE(record.save());
    EXPECT_EQ(model.count(), 0);
}

TEST_F(RecordTest, ScopesReadInOrderAndCountEveryTime)
{
    auto& model = ModelClass::of(task_class("ScopeTask"));
    model.create_table();
    for (auto [day, ordr, status] : { std::tuple { "2024-05-01", 2, "done" }, std::tuple { "2024-05-01", 1, "not-done" },
             std::tuple { "2024-05-02", 1, "done" } })
        ASSERT_TRUE(as_record(model.create_record(Value::dictionary({ { sym("day"), day }, { sym("ordr"), ordr }, { sym("status"), status } })))
                        .save());

    // The clauses come out as WHERE before ORDER BY, whichever order the calls were made in.
    SQLScope day = model.order(sym("ordr")).where({ Value::dictionary({ { sym("day"), "2024-05-01" } }) });
    EXPECT_EQ(day.to_sql(),
        R"(SELECT "scope_tasks".* FROM "scope_tasks" WHERE ("scope_tasks"."day" = '2024-05-01') ORDER BY "scope_tasks"."ordr" ASC;)");
    std::vector<Value> ordrs;
    // each loads the scope's records, and the scope then reports loaded.
    day.each([&](const Value& task) { ordrs.push_back(task.send("ordr")); });
    EXPECT_EQ(ordrs, (std::vector<Value> { 1, 2 }));
    EXPECT_TRUE(day.loaded());
    // count runs its own query each time, even on a loaded scope.
    EXPECT_EQ(day.count(), 2);
    EXPECT_EQ(day.where({ Value::dictionary({ { sym("status"), "done" } }) }).count(), 1);
    EXPECT_EQ(day.to_a().asList().size(), 2u);  // the narrowed copy left it unchanged

    // Without an order, first answers the row with the lowest id.
    EXPECT_EQ(model.first().send("id"), Value(1));
    EXPECT_EQ(model.order(Value::dictionary({ { sym("id"), sym("desc") } })).first().send("id"), Value(3));
    // The rows of this day are ids 1 and 2, so ordering by id makes last answer 2.
    EXPECT_EQ(day.order(sym("id")).last().send("id"), Value(2));
    // A scope that matches no row answers nil from last.
    EXPECT_EQ(model.where({ Value::dictionary({ { sym("day"), "2030-01-01" } }) }).last(), Value());

    // A loaded scope keeps its records until reloaded.
    as_record(model.create_record(Value::dictionary({ { sym("day"), "2024-05-01" }, { sym("ordr"), 3 } }))).save();
    EXPECT_EQ(day.to_a().asList().size(), 2u);
    // reload reads again and picks up the row saved after loading: 3 records instead of 2.
    EXPECT_EQ(day.reload().asList().size(), 3u);

    // A text condition naming an unknown column fails at query time with RuntimeError.
    EXPECT_THROW(model.where({ Value("no_such_column = 1") }).count(), qw::runtime::RuntimeError);
}

// A query that SQLite stops while it runs (not while it prepares it) is a failure, never
// fewer rows: the reader raises, a scope keeps what it held, the open transaction rolls
// back.
TEST_F(RecordTest, AQueryThatFailsWhileItRunsRaisesInsteadOfAnsweringFewerRows)
{
    auto& model = ModelClass::of(task_class("FailingReadTask"));
    model.create_table();
    for (int ordr : { 1, 2, 3, 4, 5 })
        ASSERT_TRUE(as_record(model.create_record(Value::dictionary({ { sym("ordr"), ordr } }))).save());
    // Writes the smallest 64-bit integer into row 5 through a separate connection.
    Database(adapter_->db_path()).exec("UPDATE failing_read_tasks SET ordr = -9223372036854775807 - 1 WHERE id = 5");

    // abs() of the smallest integer overflows when the row is read.
    SQLScope overflowing = model.where({ Value("abs(-9223372036854775807 - 1) > 0") });
    // A failure before any row is returned still raises EmptyResponseError, and the scope is not
    // marked loaded.
    EXPECT_THROW(overflowing.to_a(), EmptyResponseError);
    EXPECT_FALSE(overflowing.loaded());
    EXPECT_THROW(overflowing.count(), EmptyResponseError);
    EXPECT_THROW(overflowing.first(), EmptyResponseError);

    // Failing on the last row: the four rows before it are not an answer.
    SQLScope last_row_fails = model.where({ Value("abs(ordr) > 0") }).order(sym("id"));
    try {
        last_row_fails.to_a();
        FAIL() << "answered rows";
    } catch (const EmptyResponseError& error) {
        EXPECT_EQ(std::string(error.what()), "Empty response from DB");
        // what() gives the fixed text, while reason() carries SQLite's own message.
        EXPECT_NE(error.reason().find("integer overflow"), std::string::npos) << error.reason();
    }

    // Inside a transaction the failed read rolls back what the transaction wrote.
    EXPECT_THROW(model.transaction([&] {
        as_record(model.create_record(Value::dictionary({ { sym("task"), "written" } }))).save();
        return Value(last_row_fails.count());
    }),
        EmptyResponseError);
    // The table still has the five rows it had before, so the "written" insert was undone with the
    // transaction.
    EXPECT_EQ(column_of("SELECT count(*) FROM failing_read_tasks"), (std::vector<std::string> { "5" }));

    // A loaded scope whose table is gone keeps its records when the reload fails.
    SQLScope all = model.order(sym("id"));
    ASSERT_EQ(all.to_a().asList().size(), 5u);
    Database(adapter_->db_path()).exec("DROP TABLE failing_read_tasks");
    EXPECT_THROW(all.reload(), EmptyResponseError);
    // After the failed reload the scope still reports loaded and keeps its five earlier records.
    EXPECT_TRUE(all.loaded());
    EXPECT_EQ(all.to_a().asList().size(), 5u);
}

TEST_F(RecordTest, ARefusedSaveRollsBackAndLeavesTheRecordNew)
{
    auto& cls = ModelClass::define("RefusedSaveNote");
    auto& model = ModelClass::of(cls);
    // A not_null text column makes the database refuse a row without text.
    model.columns({ Value::dictionary({ { sym("text"), Value::dictionary({ { sym("type"), sym("string") }, { sym("not_null"), true } }) } }) });
    model.create_table();

    Value note = model.create_record();
    // A refused save answers false instead of raising. The record stays new and dirty, with no id.
    EXPECT_FALSE(as_record(note).save());
    EXPECT_TRUE(as_record(note).new_record());
    EXPECT_TRUE(as_record(note).dirty());
    EXPECT_TRUE(as_record(note).id().isNil());

    note.send("text=", { "fine" });
    EXPECT_TRUE(as_record(note).save());
    EXPECT_EQ(model.count(), 1);

    // Inside a larger transaction the refusal rolls everything back and the transaction
    // does not report success.
    EXPECT_THROW(model.transaction([&] {
        as_record(model.create_record(Value::dictionary({ { sym("text"), "second" } }))).save();
        // The refusal inside the block answers false, and the transaction then raises
        // TransactionRolledBack even though the block returned true.
        EXPECT_FALSE(as_record(model.create_record()).save());
        return Value(true);
    }),
        TransactionRolledBack);
    // Only the row saved before the transaction is left.
    EXPECT_EQ(column_of("SELECT text FROM refused_save_notes"), (std::vector<std::string> { "fine" }));
}

TEST_F(RecordTest, RefusedSavesAreLoggedAtMostOnceAMinutePerRecordType)
{
    // With the fake clock installed, time moves only when advance is called.
    qw::platform::FakeClock clock;
    qw::platform::ClockInstallation installed(clock);
    // Clears what earlier tests left in the log's per-type counts.
    RefusedSaveLog::reset();
    auto& tasks = ModelClass::of(task_class("RefusedLogTask"));
    tasks.create_table();
    auto& notes = ModelClass::of(task_class("RefusedLogNote"));
    notes.create_table();
    // Every insert is refused, as by a full disk.
    for (const char* table : { "refused_log_tasks", "refused_log_notes" })
        adapter_->db().exec(std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table
            + " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");

    qw::platform::LogCapture log;
    // Of 1000 refused task saves only the first is logged. The note type has its own count, so its
    // first refusal is logged as well.
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(as_record(tasks.create_record()).save());
    EXPECT_FALSE(as_record(notes.create_record()).save());
    EXPECT_EQ(log.entries(),
        (std::vector<std::string> { "Could not save a RefusedLogTask: the disk is full",
            "Could not save a RefusedLogNote: the disk is full" }));

    // At 59 seconds the next refusal is still held back, which makes 999 + 1 = 1000 held back
    // since the report.
    clock.advance(std::chrono::seconds(59));
    EXPECT_FALSE(as_record(tasks.create_record()).save());
    EXPECT_EQ(log.entries().size(), 2u);
    // At 60 seconds a minute has passed, so the next refusal is logged with the 1000 held back.
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(as_record(tasks.create_record()).save());
    EXPECT_EQ(log.entries().back(),
        "Could not save a RefusedLogTask: the disk is full (1000 more refused since the last report)");
}

TEST_F(RecordTest, ARefusedDeleteKeepsTheRecordAndAMissingRowIsDeletedAlready)
{
    auto& model = ModelClass::of(task_class("RefusedDeleteTask"));
    model.create_table();
    Value kept = model.create_record(Value::dictionary({ { sym("task"), "kept" } }));
    ASSERT_TRUE(as_record(kept).save());
    // The trigger is created through the adapter's own connection, and it aborts every delete on
    // the table.
    adapter_->build_sql_context("create_table",
        "CREATE TRIGGER keep BEFORE DELETE ON refused_delete_tasks BEGIN SELECT RAISE(ABORT, 'kept'); END;").execute();
    // A delete refused by the database answers false, leaves the record not deleted and keeps its
    // row.
    EXPECT_EQ(as_record(kept).delete_record(), Value(false));
    EXPECT_FALSE(as_record(kept).deleted());
    EXPECT_EQ(model.count(), 1);

    // A record with id 99 has no row; deleting it answers true and marks it deleted.
    Value gone = model.read(Value::dictionary({ { sym("id"), 99 } }));
    EXPECT_EQ(as_record(gone).delete_record(), Value(true));
    EXPECT_TRUE(as_record(gone).deleted());

    Value unsaved = model.create_record();
    // A record without an id cannot be deleted and raises RuntimeError with the text Invalid.
    try {
        as_record(unsaved).delete_record();
        ADD_FAILURE() << "a record without id was deleted";
    } catch (const qw::runtime::RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Invalid");
    }
}

TEST_F(RecordTest, AnUnknownOperatorNeverWidensADelete)
{
    auto& model = ModelClass::of(task_class("DeleteScopeTask"));
    model.create_table();
    for (int i = 0; i < 3; ++i)
        as_record(model.create_record(Value::dictionary({ { sym("ordr"), i } }))).save();
    // The unknown operator ~ raises ArgumentError before any row goes, so all three rows stay.
    EXPECT_THROW(model.where({ Value::dictionary({ { sym("ordr"), Value::dictionary({ { sym("~"), 1 } }) } }) }).delete_all(),
        qw::runtime::ArgumentError);
    EXPECT_EQ(model.count(), 3);
    // >= 1 removes the rows with ordr 1 and 2 and leaves the row with ordr 0.
    EXPECT_TRUE(model.where({ Value::dictionary({ { sym("ordr"), Value::dictionary({ { sym(">="), 1 } }) } }) }).delete_all());
    EXPECT_EQ(model.count(), 1);
}

TEST_F(RecordTest, ALockedFileRaisesABusyErrorFromSave)
{
    auto& model = ModelClass::of(task_class("LockedTask"));
    model.create_table();
    // A second connection holds an open Transaction on the same file while this test runs.
    Database other(adapter_->db_path());
    Transaction lock(other);
    Value task = model.create_record(Value::dictionary({ { sym("task"), "x" } }));
    // Save and count raise DatabaseBusyError here rather than answering false, and the unsaved
    // record stays new.
    EXPECT_THROW(as_record(task).save(), DatabaseBusyError);
    EXPECT_TRUE(as_record(task).new_record());
    EXPECT_THROW(model.count(), DatabaseBusyError);
}

TEST_F(RecordTest, ValidationsAndHooksGateTheSave)
{
    auto& cls = task_class("ValidatedTask");
    auto& model = ModelClass::of(cls);
    model.validate(sym("task"), Value::dictionary({ { sym("presence"), true } }));
    model.create_table();

    Value blank = model.create_record(Value::dictionary({ { sym("task"), "   " } }));
    // Text of only spaces fails presence, but the record keeps the untrimmed value.
    EXPECT_FALSE(as_record(blank).save());
    EXPECT_EQ(blank.send("error_messages_for", { sym("task") }),
        Value::list({ "incorrect value supplied for task -- should be non-empty." }));
    EXPECT_EQ(blank.send("task"), Value("   "));
    EXPECT_TRUE(as_record(blank).new_record());
    // validate: false skips the rules, so the same record saves.
    EXPECT_TRUE(as_record(blank).save(Value::dictionary({ { sym("validate"), false } })));

    Value zero = model.create_record(Value::dictionary({ { sym("task"), 0 } }));
    // The number 0 counts as present.
    EXPECT_TRUE(as_record(zero).valid());

    // Hooks: false cancels, nil does not; the first false stops the chain.
    Value hooked = model.create_record(Value::dictionary({ { sym("task"), "x" } }));
    std::vector<int> ran;
    hooked.send("add_hook", { sym("before_save"), Value::block([&](qw::runtime::Args) { ran.push_back(1); return Value(); }) });
    hooked.send("add_hook", { sym("before_save"), Value::block([&](qw::runtime::Args) { ran.push_back(2); return Value(false); }) });
    hooked.send("add_hook", { sym("before_save"), Value::block([&](qw::runtime::Args) { ran.push_back(3); return Value(true); }) });
    EXPECT_FALSE(as_record(hooked).save());
    // nil from the first hook lets the chain go on; false from the second stops it, so the third
    // never runs.
    EXPECT_EQ(ran, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(as_record(hooked).new_record());

    // A before_validation hook that answers false refuses the save.
    auto& strict = ModelClass::define("StrictValidatedTask");
    ModelClass::of(strict).columns({ "task" });
    ModelClass::of(strict).create_table();
    // A before_validation method defined on the class, answering false, refuses the save, so no
    // row is written.
    strict.define("before_validation", [](const qw::runtime::Call&) { return Value(false); });
    Value refused = ModelClass::of(strict).create_record(Value::dictionary({ { sym("task"), "x" } }));
    EXPECT_FALSE(as_record(refused).save());
    EXPECT_EQ(ModelClass::of(strict).count(), 0);
}

TEST_F(RecordTest, BulkUpdateRestoresTheNotificationSwitchWhenItsBlockFails)
{
    auto& model = ModelClass::of(task_class("BulkTask"));
    // The notification switch comes back on even when the block throws.
    EXPECT_THROW(model.bulk_update([] { throw std::runtime_error("failed"); }), std::runtime_error);
    EXPECT_TRUE(model.issue_notifications());
    // Inside the block notifications are off, and bulk_update answers true.
    EXPECT_TRUE(model.bulk_update([&] { EXPECT_FALSE(model.issue_notifications()); }));
    EXPECT_TRUE(model.issue_notifications());
}

TEST_F(RecordTest, ASubclassDeclaresItsColumnsForItselfOnly)
{
    auto& parent = task_class("ParentTask");
    // A subclass defined with plain ModelClass::define starts from its parent's columns and adds
    // its own. The parent's list is unchanged, and the parent's validations are not carried over.
    auto& child = ModelClass::define("ChildTask", &parent);
    ModelClass::of(child).columns({ "note" });
    EXPECT_EQ(ModelClass::of(child).column_names(), (std::vector<Symbol> { "id", "day", "ordr", "task", "status", "note" }));
    EXPECT_EQ(ModelClass::of(parent).column_names(), (std::vector<Symbol> { "id", "day", "ordr", "task", "status" }));
    EXPECT_TRUE(ModelClass::of(child).validations().empty());
}

TEST_F(RecordTest, AClassWithoutPersistenceCannotMakeRecords)
{
    // Registers the ModelLayer modules, so ModelLayer::Model can be found by name.
    qw::model::registerLibrary();
    auto& bare = qw::runtime::Runtime::instance().defineClass("BareRecord");
    // A class made straight in the runtime gets Record instances but no persistence adapter,
    // unlike one made through ModelClass::define.
    bare.setAllocator([](qw::runtime::Class& c) { return std::make_shared<Record>(c); });
    bare.include(qw::runtime::Runtime::instance().moduleNamed("ModelLayer::Model"));
    try {
        // Making an instance raises ModelLayer::AdapterNotFoundError with this message.
        bare.newInstance({ Value::dictionary() });
        FAIL();
    } catch (const qw::runtime::Exception& error) {
        EXPECT_TRUE(error.isA("ModelLayer::AdapterNotFoundError"));
        EXPECT_STREQ(error.what(), "You must specify a persistence adapter.");
    }
}

TEST_F(RecordTest, ClassLevelOperationsByName)
{
    auto& cls = ModelClass::define("PlanningStat");
    Value klass = cls.self();
    klass.send("columns", { Value::dictionary({ { sym("day"), sym("string") }, { sym("minutes"), sym("integer") } }) });
    // columns without arguments answers the names, with id first.
    EXPECT_EQ(klass.send("columns"), Value::list({ sym("id"), sym("day"), sym("minutes") }));
    EXPECT_EQ(klass.send("table_name"), Value("planning_stats"));
    EXPECT_EQ(klass.send("column_type", { sym("minutes") }), sym("integer"));
    // For a name that is no column, column? answers false and default answers nil.
    EXPECT_EQ(klass.send("column?", { "nothing" }), Value(false));
    EXPECT_EQ(klass.send("default", { "nothing" }), Value());
    klass.send("create_table");
    EXPECT_EQ(klass.send("empty?"), Value(true));

    // The text "25" is cast to the integer column, and find_by_id reads it back as 25.
    Value first = klass.send("create", { Value::dictionary({ { sym("day"), "2024-05-01" }, { sym("minutes"), "25" } }) });
    klass.send("create", { Value::dictionary({ { sym("day"), "2024-05-02" }, { sym("minutes"), 50 } }) });
    EXPECT_EQ(klass.send("count"), Value(2));
    EXPECT_EQ(klass.send("find_by_id", { 1 }).send("minutes"), Value(25));
    EXPECT_EQ(first.send("to_i"), Value(1));

    auto& model = ModelClass::of(cls);
    // A number, even 2.0, makes find answer one record; a text argument makes it answer a scope.
    EXPECT_TRUE(std::holds_alternative<Value>(model.find(std::vector<Value> { 2.0 })));
    EXPECT_EQ(std::get<Value>(model.find(std::vector<Value> { 2 })).send("day"), Value("2024-05-02"));
    EXPECT_TRUE(std::holds_alternative<SQLScope>(model.find(std::vector<Value> { "minutes > 30" })));
    EXPECT_EQ(std::get<SQLScope>(model.find(std::vector<Value> { "minutes > 30" })).count(), 1);

    std::vector<Value> days;
    klass.send("each", {}, Value::block([&](qw::runtime::Args args) {
        days.push_back(args[0].send("day"));
        return Value();
    }));
    EXPECT_EQ(days, (std::vector<Value> { "2024-05-01", "2024-05-02" }));
    // each without a block raises ArgumentError.
    EXPECT_THROW(klass.send("each"), qw::runtime::ArgumentError);

    // The foreign association name is the class name in singular snake case.
    EXPECT_EQ(ModelClass::foreign_association(cls), Symbol("planning_stat"));
    EXPECT_EQ(ModelClass::of(ModelClass::define("WorkSession")).table_name(), "work_sessions");
    EXPECT_EQ(ModelClass::of(ModelClass::define("KeyVal")).table_name(), "key_vals");

    // destroy_all empties the table and leaves notifications on.
    klass.send("destroy_all");
    EXPECT_EQ(klass.send("count"), Value(0));
    EXPECT_TRUE(model.issue_notifications());
}

TEST_F(RecordTest, ColumnTableQueriesByNameOnClassAndRecord)
{
    auto& cls = ModelClass::define("ColumnQueryNote");
    Value klass = cls.self();
    klass.send("columns", { Value::dictionary({
        { sym("day"), Value::dictionary({ { sym("type"), sym("string") }, { sym("default"), "0000-00-00" } }) },
        { sym("shown_day"), Value::dictionary({ { sym("type"), sym("string") }, { sym("as"), sym("day") } }) },
    }) });

    Value day = klass.send("column", { "day" });
    EXPECT_EQ(day.send("name"), sym("day"));
    EXPECT_EQ(day.send("type"), sym("string"));
    EXPECT_EQ(day.send("default"), Value("0000-00-00"));
    EXPECT_EQ(day.send("owner"), klass);
    // The foreign key is the column name followed by _id.
    EXPECT_EQ(day.send("foreign_key"), sym("day_id"));
    EXPECT_EQ(klass.send("column", { sym("day") }), day);
    // column accepts text, a symbol or a column object, and answers nil for an unknown name.
    EXPECT_EQ(klass.send("column", { day }), day);
    EXPECT_EQ(klass.send("column", { "nothing" }), Value());
    std::vector<Value> names;
    const Value table = klass.send("_column_hashes");
    // _column_hashes answers the columns in declaration order, id first; each value is the same
    // object that column answers.
    for (const auto& entry : table.asDictionary()) {
        names.push_back(entry.key);
        EXPECT_EQ(entry.value, klass.send("column", { entry.key }));
    }
    EXPECT_EQ(names, (std::vector<Value> { sym("id"), sym("day"), sym("shown_day") }));
    EXPECT_EQ(klass.send("_columns").asList().size(), 3u);
    // column_as answers the column that declares an as link to the given one. Nothing links to
    // shown_day, so it answers nil.
    EXPECT_EQ(klass.send("column_as", { "day" }), klass.send("column", { "shown_day" }));
    EXPECT_EQ(klass.send("column_as", { day }).send("name"), sym("shown_day"));
    EXPECT_EQ(klass.send("column_as", { "shown_day" }), Value());

    // Without associations the association queries answer empty tables and the predicates
    // false; a name that is no column has no type to ask.
    for (const char* query : { "association_columns", "has_many_columns", "has_one_columns", "belongs_to_columns" })
        EXPECT_EQ(klass.send(query), Value::dictionary()) << query;
    // has_relation? on nil answers false rather than raising.
    EXPECT_EQ(klass.send("has_relation?", { Value() }), Value(false));
    for (const char* predicate : { "has_relation?", "relation_column?", "virtual_polymorphic_relation_column?" }) {
        EXPECT_EQ(klass.send(predicate, { "day" }), Value(false)) << predicate;
        // Each predicate raises NoMethodError for a name that is no column, because that name has
        // no type to ask.
        EXPECT_THROW(klass.send(predicate, { "nothing" }), qw::runtime::NoMethodError) << predicate;
    }
    EXPECT_THROW(klass.send("column_as", { "nothing" }), qw::runtime::NoMethodError);

    // Records ask their class.
    Value record = klass.send("new");
    EXPECT_EQ(record.send("column", { "day" }), day);
    EXPECT_EQ(record.send("columns"), klass.send("columns"));
    EXPECT_EQ(record.send("column_as", { "day" }).send("name"), sym("shown_day"));
    EXPECT_EQ(record.send("has_relation?", { "day" }), Value(false));
    // options answers a column's declaration dictionary, default included.
    EXPECT_EQ(record.send("options", { "day" }).asDictionary().get(sym("default")), Value("0000-00-00"));
    EXPECT_THROW(record.send("options", { "nothing" }), qw::runtime::NoMethodError);

    EXPECT_EQ(klass.send("_issue_notifications"), Value(true));
    // The switch is set through the class message and read back through ModelClass, then turned on
    // again.
    klass.send("_issue_notifications=", { Value(false) });
    EXPECT_FALSE(ModelClass::of(cls).issue_notifications());
    klass.send("_issue_notifications=", { Value(true) });
    EXPECT_EQ(qw::runtime::Runtime::instance().constant("ModelLayer::VERSION").value_or(Value()), Value("0.3.1"));
}

TEST_F(RecordTest, AHashColumnIsStoredAsJsonAndReadBackAsADictionary)
{
    auto& model = ModelClass::of(ModelClass::define("JsonSetting"));
    // A hash column is stored as JSON text.
    model.columns({ Value::dictionary({ { sym("settings"), sym("hash") } }) });
    model.create_table();
    Value settings = Value::dictionary({ { "minutes", 25 }, { "sites", Value::list({ "a.com", "b'c.org" }) } });
    ASSERT_TRUE(as_record(model.create_record(Value::dictionary({ { sym("settings"), settings } }))).save());
    // The keys keep their insertion order, and the single quote inside the value is written as it
    // is.
    EXPECT_EQ(column_of("SELECT settings FROM json_settings"),
        (std::vector<std::string> { R"({"minutes":25,"sites":["a.com","b'c.org"]})" }));
    // Reading the row back gives a dictionary equal to the one saved.
    EXPECT_EQ(model.first().send("settings"), settings);
}

TEST_F(RecordTest, ScopesByNameHandUnknownOperationsToTheirRecordClass)
{
    auto& cls = task_class("NamedScopeTask");
    Value klass = cls.self();
    klass.send("create_table");
    for (const char* day : { "2024-05-01", "2024-05-01", "2024-05-02" })
        klass.send("create", { Value::dictionary({ { sym("day"), day }, { sym("task"), "t" } }) });

    Value received;
    // A message the scope does not know goes to this class method: the scope arrives as the first
    // argument and the message's own argument as the second.
    cls.defineClassMethod("of_day", [&](const qw::runtime::Call& call) {
        received = call.args[0];
        return call.args[0].send("where", { Value::dictionary({ { sym("day"), call.args[1] } }) });
    });
    Value ordered = klass.send("order", { sym("ordr") });
    // The class method's where narrows the ordered scope, so the result keeps the order and adds
    // the day.
    Value day = ordered.send("of_day", { "2024-05-01" });
    EXPECT_EQ(day.send("count"), Value(2));
    EXPECT_FALSE(received.identical(ordered));  // a copy of the scope
    EXPECT_EQ(day.send("to_sql"),
        Value(R"(SELECT "named_scope_tasks".* FROM "named_scope_tasks" WHERE ("named_scope_tasks"."day" = '2024-05-01') ORDER BY "named_scope_tasks"."ordr" ASC;)"));
    EXPECT_EQ(day.send("map", {}, Value::block([](qw::runtime::Args args) { return args[0].send("day"); })),
        Value::list({ "2024-05-01", "2024-05-01" }));
    // When neither the scope nor its class answers a message, the scope raises NoMethodError.
    EXPECT_THROW(day.send("no_such_operation"), qw::runtime::NoMethodError);
    // find with text answers a scope; with a number it answers the record with that id.
    EXPECT_EQ(klass.send("find", { "day = '2024-05-02'" }).send("count"), Value(1));
    EXPECT_EQ(klass.send("find", { 3 }).send("day"), Value("2024-05-02"));

    // The null scope stays null when narrowed; it counts 0, lists nothing and answers nil from
    // first and last.
    SQLScope none = SQLScope::null_scope();
    EXPECT_TRUE(none.where({ Value::dictionary({ { sym("day"), "x" } }) }).is_null_scope());
    EXPECT_EQ(none.count(), 0);
    EXPECT_TRUE(none.to_a().asList().empty());
    EXPECT_EQ(none.first(), Value());
    EXPECT_EQ(none.last(), Value());
}

TEST_F(RecordTest, HookListsDestroyMarksAndCandidateValues)
{
    auto& model = ModelClass::of(task_class("CandidateTask"));
    model.validate(sym("task"), Value::dictionary({ { sym("presence"), true } }));
    Value task = model.create_record();
    Value hook = Value::block([](qw::runtime::Args) { return Value(); });
    task.send("add_hook", { sym("after_save"), hook });
    EXPECT_EQ(task.send("hooks", { sym("after_save") }).asList().size(), 1u);
    // With no before_save hooks, call_hook answers true.
    EXPECT_EQ(task.send("call_hook", { sym("before"), sym("save") }), Value(true));

    EXPECT_EQ(task.send("destroy?"), Value(false));
    // _destroy= with "1" sets the mark that destroy? reads.
    task.send("_destroy=", { "1" });
    EXPECT_EQ(task.send("destroy?"), Value(true));

    Value candidate("  padded  ");
    // validate_for trims the candidate it is given, so the caller's value changes to padded.
    EXPECT_EQ(task.send("validate_for", { sym("task"), candidate }), Value(true));
    EXPECT_EQ(candidate, Value("padded"));  // trimmed in place
    EXPECT_EQ(task.send("validate_for", { sym("task"), "   " }), Value(false));
    // day has no rule, so empty text passes it.
    EXPECT_EQ(task.send("validate_for", { sym("day"), "" }), Value(true));
}

TEST_F(RecordTest, DateColumnsStoreWholeSecondsAndSavesStampTheirTimes)
{
    // The clock gives nanoseconds, and the lambda captures now by reference, so later changes to
    // now move the clock.
    std::int64_t now = 1'700'000'000LL * qw::runtime::Time::nanoseconds_per_second;
    qw::runtime::Time::set_clock([&] { return now; });
    auto& model = ModelClass::of(ModelClass::define("StampedEvent"));
    model.columns({ Value::dictionary({ { sym("at"), sym("datetime") }, { sym("created_at"), sym("datetime") },
        { sym("updated_at"), sym("datetime") } }) });
    model.create_table();

    // Time::at(1.9) is stored as 1, in whole seconds. created_at and updated_at are stamped from
    // the clock, which reads 1700000000 seconds.
    Value event = model.create_record(Value::dictionary({ { sym("at"), Value(qw::runtime::Time::at(1.9)) } }));
    ASSERT_TRUE(as_record(event).save());
    EXPECT_EQ(column_of("SELECT at || ' ' || created_at || ' ' || updated_at FROM stamped_events"),
        (std::vector<std::string> { "1 1700000000 1700000000" }));
    Value loaded = model.first();
    EXPECT_EQ(loaded.send("at").asTime().nanoseconds_since_epoch(), qw::runtime::Time::nanoseconds_per_second);

    // After 60 more seconds the save of the loaded record rewrites only updated_at, which becomes
    // 1700000060.
    now += 60 * qw::runtime::Time::nanoseconds_per_second;
    ASSERT_TRUE(as_record(loaded).save());
    EXPECT_EQ(column_of("SELECT created_at || ' ' || updated_at FROM stamped_events"),
        (std::vector<std::string> { "1700000000 1700000060" }));
    // A datetime column can be compared with a Time through an operator dictionary.
    EXPECT_EQ(model.where({ Value::dictionary({ { sym("updated_at"), Value::dictionary({ { sym(">"), Value(qw::runtime::Time::at(1'700'000'000)) } }) } }) }).count(), 1);
    qw::runtime::Time::set_clock({});
}

namespace {

// A record class of one text column `task` with the given rules.
ModelClass& ruled_class(const std::string& name, const std::vector<Value>& rules)
{
    // Each rule becomes its own validate call on task.
    auto& model = ModelClass::of(ModelClass::define(name));
    model.columns({ "task" });
    for (const Value& types : rules)
        model.validate(sym("task"), types);
    return model;
}

// The message of a runtime exception raised by the work, with its class checked.
std::string raised(const char* class_name, const std::function<void()>& work)
{
    // Answers the message of a runtime exception and checks its class. An exception of another
    // kind passes through, and "<nothing raised>" makes the caller's comparison fail visibly.
    try {
        work();
    } catch (const qw::runtime::Exception& error) {
        EXPECT_TRUE(error.isA(class_name)) << error.what();
        return error.what();
    }
    return "<nothing raised>";
}

} // namespace

TEST_F(RecordTest, ValidationTypesAndTheirMessages)
{
    qw::support::registerLibrary();
    // The range 2..4 gives this message whenever the length is outside it or the value is nil.
    const std::string length_message = "incorrect value supplied for task -- should be between 2 and 4 characters long.";
    const std::string email_message = "task does not appear to be an email address.";
    const std::string format_message = "task does not appear to be in the proper format.";
    struct Case {
        std::vector<Value> rules;
        Value value;
        bool valid;
        std::vector<std::string> messages;
    };
    // A list of two bounds works like the range, as one of the cases shows.
    const Value length = Value::dictionary({ { sym("length"), Value::range(2, 4) } });
    const Value email = Value::dictionary({ { sym("email"), true } });
    const Value digits = Value::dictionary({ { sym("format"),
        qw::support::regexpValue(qw::support::rx("\\A\\d+\\z")) } });
    const Value presence = Value::dictionary({ { sym("presence"), true } });
    // Among the e-mail cases, mixed case passes, while a host without a dot, a one-letter last
    // part or a space fails. presence: false requires the value to be empty.
    const std::vector<Case> cases = {
        { { length }, "ab", true, {} },
        { { length }, "abcd", true, {} },
        { { length }, "\u00e9t\u00e9", true, {} },  // characters, not bytes
        { { length }, "a", false, { length_message } },
        { { length }, "abcde", false, { length_message } },
        { { length }, Value(), false, { length_message } },
        { { Value::dictionary({ { sym("length"), Value::list({ 2, 4 }) } }) }, "abcde", false, { length_message } },
        { { email }, "Jo.Doe@Mail.Example.COM", true, {} },
        { { email }, "jo@localhost", false, { email_message } },
        { { email }, "jo@example.c", false, { email_message } },
        { { email }, "jo doe@example.com", false, { email_message } },
        { { email }, Value(), false, { email_message } },
        { { digits }, "2024", true, {} },
        { { digits }, "20x4", false, { format_message } },
        { { Value::dictionary({ { sym("format"), "^x" } }) }, "xyz", true, {} },
        { { Value::dictionary({ { sym("format"), "^x" } }) }, "yz", false, { format_message } },
        { { Value::dictionary({ { sym("presence"), false } }) }, "", true, {} },
        { { Value::dictionary({ { sym("presence"), false } }) }, "x", false,
            { "incorrect value supplied for task -- should be empty." } },
        { { presence }, 0, true, {} },
        // One rule stops at its first failing type; two rules both run.
        { { Value::dictionary({ { sym("presence"), true }, { sym("length"), Value::range(2, 4) } }) }, " ", false,
            { "incorrect value supplied for task -- should be non-empty." } },
        { { presence, length }, " ", false,
            { "incorrect value supplied for task -- should be non-empty.", length_message } },
        { {}, Value(), true, {} },
    };
    // n gives each case a class name of its own, so each set of rules is declared on a fresh
    // class.
    int n = 0;
    for (const auto& c : cases) {
        auto& model = ruled_class("RuledTask" + std::to_string(n++), c.rules);
        Value task = model.create_record(Value::dictionary({ { sym("task"), c.value } }));
        EXPECT_EQ(task.send("valid?"), Value(c.valid)) << c.value.inspect();
        std::vector<std::string> messages;
        const Value texts = task.send("error_messages_for", { sym("task") });
        for (const Value& text : texts.asList())
            messages.push_back(text.asText());
        EXPECT_EQ(messages, c.messages) << c.value.inspect();
    }

    // Numbers (a text column casts them, so the validators are asked directly): too short
    // for no length, always an e-mail address, always present.
    Value task = ruled_class("NumberRuledTask", {}).create_record();
    // The validators called directly answer true or false; 12 given to length 2..4 answers false.
    EXPECT_EQ(task.send("validate_length", { sym("task"), 12, Value::range(2, 4) }), Value(false));
    EXPECT_EQ(task.send("validate_email", { sym("task"), 5, true }), Value(true));
    EXPECT_EQ(task.send("validate_presence", { sym("task"), 0, true }), Value(true));
    // Calling a validator directly records no error messages.
    EXPECT_EQ(task.send("error_messages").asList().size(), 0u);
}

TEST_F(RecordTest, MalformedRulesAndSaveBang)
{
    auto& model = ruled_class("BangTask", { Value::dictionary({ { sym("presence"), true } }) });
    // validate checks its field and its type dictionary when declared, raising
    // ValidationSpecificationError with these messages.
    EXPECT_EQ(raised("ModelLayer::Validatable::ValidationSpecificationError",
                  [&] { model.validate(Value(), Value::dictionary({ { sym("presence"), true } })); }),
        "field not present in validation call");
    EXPECT_EQ(raised("ModelLayer::Validatable::ValidationSpecificationError",
                  [&] { model.validate(sym("task"), Value::dictionary()); }),
        "validation type not present or not a hash");
    // An unknown type such as uniqueness is accepted when declared and raises only when the record
    // is validated.
    auto& unknown = ruled_class("UniqueTask", { Value::dictionary({ { sym("uniqueness"), true } }) });
    EXPECT_EQ(raised("ModelLayer::Validatable::ValidationSpecificationError",
                  [&] { unknown.create_record().send("valid?"); }),
        "unknown validation type :uniqueness");

    model.create_table();
    Value blank = model.create_record();
    // save! on an invalid record raises RecordInvalid, and no row is written.
    EXPECT_EQ(raised("ModelLayer::Validatable::RecordInvalid", [&] { blank.send("save!"); }), "failed validation");
    EXPECT_EQ(model.count(), 0);

    // save! checks once itself and twice inside the insert.
    Value task = model.create_record(Value::dictionary({ { sym("task"), "plan" } }));
    int before = 0, after = 0;
    task.send("add_hook", { sym("before_validation"), Value::block([&](qw::runtime::Args) { ++before; return Value(); }) });
    task.send("add_hook", { sym("after_validation"), Value::block([&](qw::runtime::Args) { ++after; return Value(); }) });
    EXPECT_EQ(task.send("save!"), Value(true));
    // One save! runs validation three times, so each hook counts 3.
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(model.count(), 1);
}

TEST_F(RecordTest, ScopeStatementTexts)
{
    auto& model = ModelClass::of(task_class("Chore"));
    model.create_table();
    // unscoped gives the bare select that every case below builds on.
    const SQLScope all = model.unscoped();
    struct Case {
        SQLScope scope;
        std::string sql;
    };
    // Chained orders append in call order, a list order drops a repeated column, an empty list
    // adds no ORDER BY, and the last limit wins. where conditions are joined by AND in call order:
    // dictionary parts are quoted per column, text parts are wrapped in parentheses.
    const std::vector<Case> cases = {
        { all, R"(SELECT "chores".* FROM "chores";)" },
        { all.order(sym("day")).order(Value::dictionary({ { sym("status"), sym("desc") } })).all(),
            R"(SELECT "chores".* FROM "chores" ORDER BY "chores"."day" ASC, "chores"."status" DESC;)" },
        // A text key is written as it is; only the symbol desc sorts downwards.
        { all.order(Value::dictionary({ { "ordr DESC", sym("asc") }, { sym("day"), "desc" } })),
            R"(SELECT "chores".* FROM "chores" ORDER BY ordr DESC, "chores"."day" ASC;)" },
        { all.order(Value::list({ sym("day"), sym("ordr"), sym("day") })),
            R"(SELECT "chores".* FROM "chores" ORDER BY "chores"."day" ASC, "chores"."ordr" ASC;)" },
        { all.order(Value::list()), R"(SELECT "chores".* FROM "chores";)" },
        { all.limit(5).limit(2), R"(SELECT "chores".* FROM "chores" LIMIT 2;)" },
        { all.where({ Value::dictionary({ { sym("day"), "D" } }), Value("ordr > 1") }).where({ Value::dictionary({ { sym("status"), "done" } }) })
                .group(sym("day")).order(sym("ordr")).limit(3),
            R"(SELECT "chores".* FROM "chores" WHERE ("chores"."day" = 'D') AND (ordr > 1) AND ("chores"."status" = 'done') GROUP BY "chores"."day" ORDER BY "chores"."ordr" ASC LIMIT 3;)" },
        // Only the first positional field counts; `add` keeps the table's columns in front.
        { all.select({ sym("day"), sym("ordr") }), R"(SELECT "chores"."day" FROM "chores";)" },
        { all.select({ Value::dictionary({ { sym("add"), Value::list({ sym("day"), sym("ordr") }) } }) }),
            R"(SELECT "chores".*, "chores"."day", "chores"."ordr" FROM "chores";)" },
        { all.select({ Value("COUNT(*) AS n") }), R"(SELECT COUNT(*) AS n FROM "chores";)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.scope.to_sql(), c.sql);

    // A building operation leaves its receiver as it was.
    SQLScope ordered = all.order(sym("ordr"));
    // The result is discarded, and the check below shows ordered was not changed.
    ordered.where({ Value::dictionary({ { sym("day"), "D" } }) });
    EXPECT_EQ(ordered.to_sql(), R"(SELECT "chores".* FROM "chores" ORDER BY "chores"."ordr" ASC;)");

    // The statements that count, first and last run.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(as_record(model.create_record(Value::dictionary({ { sym("day"), "D" }, { sym("ordr"), 3 - i } }))).save());
    // The trace starts after the inserts, so it records only the reads below.
    SqliteTrace trace(adapter_->db());
    SQLScope day = ordered.where({ Value::dictionary({ { sym("day"), "D" } }) }).limit(2);
    // The COUNT statement keeps LIMIT 2, but a COUNT yields one row, so the limit does not cap it
    // and the answer is 3.
    EXPECT_EQ(day.count(), 3);
    // first runs the scope with LIMIT 1 in ordr order, giving the row with ordr 1.
    EXPECT_EQ(day.first().send("ordr"), Value(1));
    // last takes two reads: the MAX of id over the scope, then the row with that id, here 3.
    EXPECT_EQ(day.last().send("id"), Value(3));
    std::vector<std::string> selects;
    for (const auto& statement : trace.statements()) {
        if (statement.rfind("SELECT", 0) == 0)
            selects.push_back(statement);
    }
    ASSERT_GE(selects.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(selects.begin(), selects.begin() + 3), (std::vector<std::string> {
        R"(SELECT COUNT(*) AS _sql_count FROM "chores" WHERE ("chores"."day" = 'D') ORDER BY "chores"."ordr" ASC LIMIT 2;)",
        R"(SELECT "chores".* FROM "chores" WHERE ("chores"."day" = 'D') ORDER BY "chores"."ordr" ASC LIMIT 1;)",
        R"(SELECT MAX("chores"."id") AS id FROM "chores" WHERE ("chores"."day" = 'D') ORDER BY "chores"."ordr" ASC LIMIT 2;)",
    }));
    // Exactly four reads ran: count, first and the two of last.
    ASSERT_EQ(selects.size(), 4u);
    EXPECT_EQ(selects.back().rfind(R"(SELECT "chores".* FROM "chores" WHERE ("chores"."day" = 'D') AND ("chores"."id" = 3) ORDER BY)", 0), 0u);
}

TEST_F(RecordTest, InsertAndUpdateTextsOfASave)
{
    auto& model = ModelClass::of(task_class("Errand"));
    model.create_table();
    SqliteTrace trace(adapter_->db());
    // Collects only the INSERT and UPDATE statements, then clears the trace so each check sees
    // only what was written since the last one.
    auto writes = [&] {
        std::vector<std::string> texts;
        for (const auto& statement : trace.statements()) {
            if (statement.rfind("INSERT", 0) == 0 || statement.rfind("UPDATE", 0) == 0)
                texts.push_back(statement);
        }
        trace.clear();
        return texts;
    };

    Value errand = model.create_record(Value::dictionary({ { sym("day"), "D" }, { sym("task"), "it's" } }));
    Value options = Value::dictionary();
    ASSERT_TRUE(as_record(errand).save(options));
    // The options given to save are left empty afterwards.
    EXPECT_TRUE(options.asDictionary().empty());  // the save works on a copy
    // Every column but id, also for an unchanged stored record.
    ASSERT_TRUE(as_record(errand).save());
    EXPECT_EQ(writes(), (std::vector<std::string> {
        R"(INSERT INTO "errands" ("day", "ordr", "task", "status") VALUES ('D', NULL, 'it''s', 'not-done');)",
        R"(UPDATE "errands" SET "day" = 'D', "ordr" = NULL, "task" = 'it''s', "status" = 'not-done' WHERE ("errands"."id" = 1);)",
    }));

    // An id given before the first save is written and kept.
    Value preset = model.create_record(Value::dictionary({ { sym("id"), 40 }, { sym("ordr"), 2 } }));
    ASSERT_TRUE(as_record(preset).save());
    // The preset id appears in the INSERT column list, and task, never set, is NULL.
    EXPECT_EQ(writes(), (std::vector<std::string> {
        R"(INSERT INTO "errands" ("id", "day", "ordr", "task", "status") VALUES (40, '0000-00-00', 2, NULL, 'not-done');)",
    }));
    EXPECT_EQ(as_record(preset).id(), Value(40));
}

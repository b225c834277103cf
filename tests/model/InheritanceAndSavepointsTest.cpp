/*
 * Tests single-table inheritance and attribute savepoints in the model layer. InheritanceTest
 * points XDG_DATA_HOME at a temporary folder, opens a DBHAdapter on pets.db, defines the Pet
 * family once in the shared runtime and creates the base table for every test. Its save helper
 * builds a record through the class's ModelClass and saves it. The savepoint tests use
 * ArrayModelAdapter classes and check that rollback restores the newest savepoint, across nested
 * and failing transactions and when no savepoint exists.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "SqliteTrace.h"
#include "TempFolder.h"
#include "common/LogCapture.h"
#include "common/SqlColumn.h"
#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/AttributeSavepoints.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/Inheritance.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using namespace qw::model;
using namespace std::chrono_literals;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

// Looks a class up by name in the runtime singleton.
qw::runtime::Class& named(const char* name)
{
    return qw::runtime::Runtime::instance().classNamed(name);
}

class InheritanceTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so folder_ exists before data_home_ reads its
    // path, and the variable is set before the adapter is created; reordering the fields would
    // break this.
    InheritanceTest()
        : data_home_("XDG_DATA_HOME", folder_.path().string())
        , adapter_(DBHAdapter::create("pets.db", Value::dictionary({ { sym("logger"), false }, { sym("ns_log"), false } }), 100ms))
    {
        // The runtime outlives each test, so the family is defined only on the first run. Puppy
        // derives from Dog, and Stranger stands outside the family.
        if (!qw::runtime::Runtime::instance().constant("Pet")) {
            auto& pet = ModelClass::define("Pet");
            Inheritance::include_into(pet);
            ModelClass::of(pet).columns({ Value::dictionary({ { sym("name"), sym("string") } }) });
            ModelClass::define("Dog", &pet);
            ModelClass::define("Cat", &pet);
            ModelClass::define("Puppy", &named("Dog"));
            ModelClass::define("Stranger");
        }
        // Each test has a new folder and database, so the table is created every time, through the
        // base class.
        ModelClass::of(named("Pet")).create_table();
    }

    // EXPECT_TRUE rather than ASSERT lets the helper still return a value: a failed save is
    // reported and the record is returned anyway.
    Value save(const char* cls, const char* name)
    {
        Value record = ModelClass::of(named(cls)).create_record(Value::dictionary({ { sym("name"), name } }));
        EXPECT_TRUE(record.as<Record>().save());
        return record;
    }

    TempFolder folder_;
    ScopedEnvironment data_home_;
    std::shared_ptr<DBHAdapter> adapter_;
};

} // namespace

TEST_F(InheritanceTest, SubclassesShareTheBasesTableAndSeeTheirOwnRows)
{
    save("Dog", "rex");
    save("Cat", "tom");
    Value puppy = save("Puppy", "bit");
    // A subclass maps to its base's table.
    EXPECT_EQ(ModelClass::of(named("Dog")).table_name(), "pets");
    // Each row stores the name of the class it was saved as, read here through a separate
    // connection.
    EXPECT_EQ(qw::testing::first_column(adapter_->db_path(), "SELECT inheritance_type FROM pets ORDER BY id"),
        (std::vector<std::string> { "Dog", "Cat", "Puppy" }));

    struct Case {
        const char* cls;
        std::string sql;
        std::int64_t count;
    };
    // Dog's scope matches its own name only, so the Puppy row is not counted among the Dogs. Dog
    // and Puppy each count 1, while the base Pet adds no filter and counts all 3.
    for (const Case& c : std::vector<Case> {
             { "Dog", "SELECT COUNT(*) AS _sql_count FROM \"pets\" WHERE (\"pets\".\"inheritance_type\" = 'Dog');", 1 },
             { "Puppy", "SELECT COUNT(*) AS _sql_count FROM \"pets\" WHERE (\"pets\".\"inheritance_type\" = 'Puppy');", 1 },
             { "Pet", "SELECT COUNT(*) AS _sql_count FROM \"pets\";", 3 } }) {
        ModelClass& model = ModelClass::of(named(c.cls));
        EXPECT_EQ(model.default_scope().select({ Value("COUNT(*) AS _sql_count") }).to_sql(), c.sql) << c.cls;
        EXPECT_EQ(model.count(), c.count) << c.cls;
        EXPECT_EQ(named(c.cls).self().send("count"), Value(c.count)) << c.cls;
    }

    std::vector<std::string> classes;
    const Value pets = ModelClass::of(named("Pet")).all();
    // Rows read through the base come back as instances of the class each row names.
    for (const Value& pet : pets.asList())
        classes.push_back(pet.classOf().name());
    EXPECT_EQ(classes, (std::vector<std::string> { "Dog", "Cat", "Puppy" }));

    // The writer changes the attribute; the reader and the next save keep the class name.
    puppy.send("inheritance_type=", { "Cat" });
    EXPECT_EQ(puppy.send("inheritance_type"), Value("Puppy"));
    ASSERT_TRUE(puppy.as<Record>().save());
    // Cat still counts only one record, so the saved Puppy row kept its own class name.
    EXPECT_EQ(ModelClass::of(named("Cat")).count(), 1);
    // The class itself answers its own name.
    EXPECT_EQ(named("Dog").self().send("inheritance_type"), Value("Dog"));
    // The family shares one column table.
    EXPECT_EQ(&ModelClass::of(named("Puppy")).column_list(), &ModelClass::of(named("Pet")).column_list());
}

TEST_F(InheritanceTest, ARowNamingAClassOutsideTheFamilyIsRefused)
{
    Value dog = save("Dog", "rex");
    // Stranger is a defined class outside the family, and Nobody names no class; both must make
    // the read raise.
    for (const char* name : { "Stranger", "Nobody" }) {
        // The helper runs any statement text on its own connection. The fresh database gives the
        // row id 1, which the expected message names.
        qw::testing::first_column(adapter_->db_path(),
            std::string("UPDATE pets SET inheritance_type = '") + name + "' WHERE id = " + dog.send("id").toText());
        try {
            ModelClass::of(named("Pet")).all();
            ADD_FAILURE() << name;
        } catch (const qw::runtime::RuntimeError& error) {
            EXPECT_EQ(std::string(error.what()), "the row 1 of pets names the class \"" + std::string(name) + "\", which is no Pet");
        }
    }
}

TEST_F(InheritanceTest, IncludingTheModuleByNameMakesAFamilyBase)
{
    if (!qw::runtime::Runtime::instance().constant("Vehicle")) {
        auto& vehicle = ModelClass::define("Vehicle");
        // Including the module found by its qualified constant name gives the same family base as
        // Inheritance::include_into.
        vehicle.self().send("include", { qw::runtime::Runtime::instance().resolveConstant("ModelLayer::Inheritance") });
        ModelClass::of(vehicle).columns({ Value::dictionary({ { sym("name"), sym("string") } }) });
        ModelClass::define("Car", &vehicle);
    }
    ModelClass::of(named("Vehicle")).create_table();
    save("Car", "mini");
    EXPECT_EQ(ModelClass::of(named("Car")).table_name(), "vehicles");
    EXPECT_EQ(named("Car").self().send("inheritance_type"), Value("Car"));
    EXPECT_EQ(ModelClass::of(named("Car")).count(), 1);
    const Value vehicles = ModelClass::of(named("Vehicle")).all();
    ASSERT_EQ(vehicles.asList().size(), 1U);
    EXPECT_EQ(vehicles.asList()[0].classOf().name(), "Car");
}

TEST(AttributeSavepointsTest, IncludingTheModuleByNameGivesTransactionAndRollback)
{
    auto& memo = ArrayModelAdapter::define("MemoByName");
    ModelClass::of(memo).columns({ Value::dictionary({ { sym("title"), sym("string") } }) });
    // Including the Transactions module by name gives records both transaction and rollback.
    memo.self().send("include", { qw::runtime::Runtime::instance().resolveConstant("ModelLayer::Model::Transactions") });
    Value record = memo.self().send("new", { Value::dictionary({ { sym("title"), "a" } }) });
    // The rollback inside the block restores the title as it was when the transaction began.
    record.send("transaction", {}, Value::block([&record](qw::runtime::Args) {
        record.send("title=", { "b" });
        record.send("rollback");
        return Value();
    }));
    EXPECT_EQ(record.send("title"), Value("a"));
}

TEST(AttributeSavepointsTest, RollbackRestoresTheNewestSavepoint)
{
    // Draft is defined once per process, and later runs reuse it.
    if (!qw::runtime::Runtime::instance().constant("Draft")) {
        auto& draft = ArrayModelAdapter::define("Draft");
        ModelClass::of(draft).columns({ Value::dictionary({ { sym("title"), sym("string") }, { sym("words"), sym("integer") } }) });
        AttributeSavepoints::include_into(draft);
    }
    Value draft = named("Draft").self().send("new", { Value::dictionary({ { sym("title"), "a" }, { sym("words"), 1 } }) });
    Record& record = draft.as<Record>();
    ASSERT_TRUE(draft.send("save").truthy());

    // Each nested transaction call takes a newer savepoint, and rollback restores the newest one.
    // The inner rollback undoes words 2 and title c, giving b and 1; the outer rollback then gives
    // a.
    Value savepoint = AttributeSavepoints::transaction(record, [&] {
        draft.send("title=", { "b" });
        AttributeSavepoints::transaction(record, [&] {
            draft.send("words=", { 2 });
            draft.send("title=", { "c" });
            draft.send("rollback");
            EXPECT_EQ(draft.send("title"), Value("b"));
            EXPECT_EQ(draft.send("words"), Value(1));
        });
        draft.send("rollback");
    });
    EXPECT_EQ(draft.send("title"), Value("a"));
    // The record was saved with title a, yet it still reports dirty after the rollbacks.
    EXPECT_TRUE(record.dirty());
    // The value that transaction returned answers the title its savepoint held.
    EXPECT_EQ(savepoint.send("title"), Value("a"));

    // Work that fails leaves its savepoint for the handler.
    try {
        AttributeSavepoints::transaction(record, [&] {
            draft.send("title=", { "broken" });
            throw std::runtime_error("stop");
        });
    } catch (const std::runtime_error&) {
        draft.send("rollback");
    }
    EXPECT_EQ(draft.send("title"), Value("a"));

    qw::platform::LogCapture log;
    // A record that never entered a transaction has no savepoint, so rollback only logs and
    // changes nothing.
    Value fresh = named("Draft").self().send("new", { Value::dictionary({ { sym("title"), "x" } }) });
    fresh.send("rollback");
    EXPECT_TRUE(log.contains("No savepoint, so rollback not performed."));
    EXPECT_EQ(fresh.send("title"), Value("x"));
    try {
        // Calling transaction without a block raises ArgumentError.
        fresh.send("transaction");
        ADD_FAILURE() << "no error";
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "transaction must have a block");
    }
}

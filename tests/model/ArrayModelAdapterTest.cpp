/*
 * Exercises the in-memory record store that ArrayModelAdapter gives a class: each class keeps its
 * own list of records and its own id counter, and the tests drive it mostly by sending messages
 * through the runtime. Classes are defined once per runtime under distinct names and looked up
 * again if they exist, so a list and counter start fresh only for a name no earlier test used. The
 * tests cover id assignment, saves and deletes with their change notifications, finders and
 * queries, subclass separation, validations, associations between in-memory classes and including
 * the adapter module by name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/ArrayFinderQuery.h"
#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/Registration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationObserver.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using namespace qw::model;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

// Returns the class already registered under the name, so a rerun in the same runtime reuses it
// instead of defining it twice; only a class without a superclass is given the text column here.
qw::runtime::Class& note_class(const char* name, bool validations = false, qw::runtime::Class* superclass = nullptr)
{
    if (auto existing = qw::runtime::Runtime::instance().constant(name))
        return existing->as<qw::runtime::Class>();
    auto& cls = ArrayModelAdapter::define(name, superclass, validations);
    if (!superclass)
        ModelClass::of(cls).columns({ Value::dictionary({ { sym("text"), sym("string") } }) });
    return cls;
}

// Sends new through the runtime, so the record is built and given an id but not saved.
Value makeRecord(qw::runtime::Class& cls, Value attributes = Value::dictionary())
{
    return cls.self().send("new", { attributes });
}

// Supplies an explicit id, which the tests use to push the class counter or to make two records
// share one id.
Value with_id(Value id)
{
    return Value::dictionary({ { sym("id"), id } });
}

// Ids in list order, so a query's result order can be compared with plain values.
std::vector<Value> ids_of(const Value& records)
{
    std::vector<Value> ids;
    for (const Value& record : records.asList())
        ids.push_back(record.send("id"));
    return ids;
}

} // namespace

TEST(ArrayModelAdapterTest, IdsComeFromTheClassCounter)
{
    auto& cls = note_class("MemoryIds");
    auto& store = ArrayModelAdapter::of(cls);
    // Ids are handed out when a record is built, not when it is saved: the first two new records
    // take 1 and 2.
    EXPECT_EQ(makeRecord(cls).send("id"), Value(1));
    EXPECT_EQ(makeRecord(cls).send("id"), Value(2));
    struct Case {
        Value given;
        std::int64_t counter_before;
        std::int64_t counter_after;
    };
    // Each case gives an id and the counter before and after; the numbers fit counter =
    // max(counter, given) + 1 with the given id read as an integer: 10 from 3 gives 11, 2 from 11
    // gives 12, "30abc" reads as 30 and gives 31, 4.9 reads as 4 and gives 32.
    for (const Case& c : std::vector<Case> { { 10, 3, 11 }, { 2, 11, 12 }, { "30abc", 12, 31 }, { 4.9, 31, 32 } }) {
        EXPECT_EQ(store.next_id(), c.counter_before);
        makeRecord(cls, with_id(c.given));
        EXPECT_EQ(store.next_id(), c.counter_after) << c.given.inspect();
    }
    // One option map used twice gives both records the first one's id.
    Value options = Value::dictionary();
    // The counter is 32 here, so first takes 32 and the counter goes to 33; second is given 32
    // through the shared map, so the counter goes to max(33, 32) + 1 = 34.
    Value first = makeRecord(cls, options);
    Value second = makeRecord(cls, options);
    EXPECT_EQ(first.send("id"), second.send("id"));

    // Unsaved records use up their ids; deleting the highest does not lower the counter.
    ASSERT_TRUE(first.send("save").truthy());
    first.send("delete");
    EXPECT_EQ(store.next_id(), 34);
    cls.self().send("delete_all");
    // delete_all empties the list and restarts the counter at 1.
    EXPECT_EQ(makeRecord(cls).send("id"), Value(1));
}

TEST(ArrayModelAdapterTest, SavesAppendOnceAndDeletesRemoveThatVeryRecord)
{
    auto& cls = note_class("MemoryStore");
    std::vector<std::string> actions;
    // Collects, in order, the action entry of each data-change notification posted while the test
    // runs.
    auto observer = qw::platform::NotificationCenter::default_center().observe("ModelLayerDataDidChangeNotification", Value(),
        [&](const qw::platform::Notification& n) { actions.push_back(n.user_info.asDictionary().fetch(sym("action")).asText()); });

    Value a = makeRecord(cls, Value::dictionary({ { sym("text"), "a" } }));
    EXPECT_TRUE(a.send("save").truthy());
    // A second save of a stored record is an update, not a second append, and still answers true.
    EXPECT_EQ(a.send("save"), Value(true));
    Value b = makeRecord(cls, with_id(1));  // shares a's id
    // A record with a duplicate id is appended as a separate entry, so the count reaches 2.
    ASSERT_TRUE(b.send("save").truthy());
    EXPECT_EQ(cls.self().send("count"), Value(2));
    EXPECT_FALSE(a.as<Record>().new_record());

    // Deleting the later of two records with one id takes that one out, not the first.
    b.send("delete");
    ASSERT_EQ(cls.self().send("all").asList().size(), 1U);
    EXPECT_TRUE(cls.self().send("all").asList()[0].identical(a));
    // A record never stored removes nothing.
    makeRecord(cls, with_id(1)).send("delete");
    EXPECT_EQ(cls.self().send("count"), Value(1));

    b.send("undelete");
    EXPECT_TRUE(cls.self().send("last").identical(b));
    // The delete of the never-stored record still posts a delete, and undelete posts an add and
    // puts b back at the end of the list.
    EXPECT_EQ(actions, (std::vector<std::string> { "add", "update", "add", "delete", "delete", "add" }));

    // `all` is the live list.
    Value c = makeRecord(cls);
    // c is never saved; appending it to the returned list alone raises the count to 3.
    cls.self().send("all").asList().push(c);
    EXPECT_EQ(cls.self().send("count"), Value(3));

    actions.clear();
    cls.self().send("delete_all");
    EXPECT_TRUE(cls.self().send("empty?").isTrue());
    // delete_all empties the list without posting any change notification.
    EXPECT_TRUE(actions.empty());
}

TEST(ArrayModelAdapterTest, FindsByIdByFieldAndByBlock)
{
    auto& cls = note_class("MemoryFind");
    for (const char* text : { "x", "y", "z" })
        makeRecord(cls, Value::dictionary({ { sym("text"), text } })).send("save");

    EXPECT_EQ(cls.self().send("find", { 3 }).send("text"), Value("z"));
    // A float id is truncated, so 3.9 finds record 3.
    EXPECT_EQ(cls.self().send("find", { 3.9 }).send("text"), Value("z"));
    EXPECT_TRUE(cls.self().send("find").isNil());
    // find_by_id does not convert a string, so "3" matches no record and gives nil.
    EXPECT_TRUE(cls.self().send("find_by_id", { "3" }).isNil());
    EXPECT_EQ(cls.self().send("find_by_id", { 2 }).send("text"), Value("y"));

    Value by_field = cls.self().send("where", { "text" });
    ASSERT_TRUE(by_field.pointerAs<ArrayFinderQuery>());
    // A field query with no condition yet yields the class's own list itself, not a copy.
    EXPECT_TRUE(by_field.send("to_a").identical(cls.self().send("all")));
    EXPECT_EQ(by_field.send("ne", { "y" }).send("count"), Value(2));
    // Filtering with ne leaves the class's list untouched: it still holds all three records.
    EXPECT_EQ(cls.self().send("count"), Value(3));

    Value by_block = cls.self().send("find", {}, Value::block([](qw::runtime::Args args) {
        return Value(args[0].send("text") != Value("x"));
    }));
    EXPECT_EQ(ids_of(by_block.send("to_a")), (std::vector<Value> { 2, 3 }));
    // Ordering by text keeps 1, 2, 3 because the texts x, y, z are already in that order.
    EXPECT_EQ(ids_of(cls.self().send("order", { sym("text") }).send("to_a")), (std::vector<Value> { 1, 2, 3 }));

    std::vector<Value> seen;
    cls.self().send("each", {}, Value::block([&](qw::runtime::Args args) {
        seen.push_back(args[0].send("id"));
        return Value();
    }));
    EXPECT_EQ(seen, (std::vector<Value> { 1, 2, 3 }));
    EXPECT_EQ(cls.self().send("first").send("id"), Value(1));
    cls.self().send("destroy_all");
    EXPECT_EQ(cls.self().send("count"), Value(0));
}

TEST(ArrayModelAdapterTest, ClassesKeepTheirOwnListsAndNeverReachSql)
{
    auto& base = note_class("MemoryBase");
    auto& sub = note_class("MemorySub", false, &base);
    makeRecord(base).send("save");
    makeRecord(base).send("save");
    Value child = makeRecord(sub, Value::dictionary({ { sym("text"), "child" } }));
    // The subclass counter is its own: its first record takes 1 although the base class has used 1
    // and 2.
    EXPECT_EQ(child.send("id"), Value(1));
    child.send("save");
    EXPECT_EQ(base.self().send("count"), Value(2));
    EXPECT_EQ(sub.self().send("count"), Value(1));

    EXPECT_FALSE(base.self().respondsTo("table_name"));
    try {
        // Asking an in-memory class for its database adapter raises with a message naming the
        // class.
        ModelClass::of(base).db_adapter();
        FAIL() << "no error";
    } catch (const qw::runtime::RuntimeError& error) {
        EXPECT_STREQ(error.what(), "MemoryBase keeps its records in memory: it has no SQL table or database adapter");
    }
    // of() on a class not defined through the adapter raises ArgumentError.
    EXPECT_THROW(ArrayModelAdapter::of(qw::runtime::Runtime::instance().classNamed("String")), qw::runtime::ArgumentError);
    EXPECT_EQ(makeRecord(base).send("adapter"), Value("Array Model Adapter"));
}

TEST(ArrayModelAdapterTest, ValidationsRefuseBeforeStoring)
{
    auto& cls = note_class("MemoryValidated", true);
    cls.self().send("validate", { sym("text"), Value::dictionary({ { sym("presence"), true } }) });
    Value empty = makeRecord(cls);
    // A record that fails its presence rule answers false and stays out of the list.
    EXPECT_EQ(empty.send("save"), Value(false));
    EXPECT_EQ(cls.self().send("count"), Value(0));
    empty.send("text=", { "filled" });
    EXPECT_TRUE(empty.send("save").truthy());
    EXPECT_EQ(cls.self().send("count"), Value(1));
}

TEST(ArrayModelAdapterTest, InMemoryAssociationsAttachThroughQueries)
{
    auto& rt = qw::runtime::Runtime::instance();
    if (!rt.constant("Shelf")) {
        auto& shelf = ModelClass::of(ArrayModelAdapter::define("Shelf"));
        auto& volume = ModelClass::of(ArrayModelAdapter::define("Volume"));
        auto& plate = ModelClass::of(ArrayModelAdapter::define("Plate"));
        shelf.columns({ Value::dictionary({ { sym("name"), sym("string") } }) });
        shelf.has_many(sym("volumes"), Value::dictionary({ { sym("dependent"), sym("destroy") } }));
        shelf.has_one(sym("plate"));
        volume.columns({ Value::dictionary({ { sym("title"), sym("string") } }) });
        volume.belongs_to(sym("shelf"));
        plate.columns({ Value::dictionary({ { sym("text"), sym("string") } }) });
        plate.belongs_to(sym("shelf"));
    }
    auto& shelves = rt.classNamed("Shelf");
    auto& volumes = rt.classNamed("Volume");
    Value shelf = makeRecord(shelves, Value::dictionary({ { sym("name"), "top" } }));
    ASSERT_TRUE(shelf.send("save").truthy());
    Value a = makeRecord(volumes, Value::dictionary({ { sym("title"), "a" } }));
    Value b = makeRecord(volumes, Value::dictionary({ { sym("title"), "b" } }));
    // Assigning the list sets each volume's shelf_id to the shelf's id and stores the volumes, so
    // b is no longer new.
    shelf.send("volumes=", { Value::list({ a, b }) });
    EXPECT_EQ(a.send("shelf_id"), shelf.send("id"));
    EXPECT_FALSE(b.as<Record>().new_record());
    EXPECT_EQ(shelf.send("volumes").send("count"), Value(2));
    EXPECT_TRUE(a.send("shelf").identical(shelf));

    // The has_one reader answers a query tied to the shelf; create on it stores a plate with
    // shelf_id already set.
    Value plate = shelf.send("plate").send("create", { Value::dictionary({ { sym("text"), "label" } }) });
    EXPECT_EQ(plate.send("shelf_id"), shelf.send("id"));
    EXPECT_EQ(shelf.send("plate").send("first").send("text"), Value("label"));

    // A destroy walks the records of the volumes query.
    shelf.send("destroy");
    EXPECT_EQ(volumes.self().send("count"), Value(0));
    // A destroyed volume cannot be saved again.
    EXPECT_TRUE(a.send("save") == Value(false));
}

TEST(ArrayModelAdapterTest, IncludingTheModuleByNameMakesAnInMemoryRecordClass)
{
    qw::model::registerLibrary();
    auto& rt = qw::runtime::Runtime::instance();
    Value adapter = rt.resolveConstant("ModelLayer::ArrayModelAdapter");
    auto& cls = rt.defineClass("ShelfByName");
    // Including the module into a plain runtime class makes it an in-memory store with a columns
    // class method and ids from 1.
    cls.self().send("include", { adapter });
    cls.self().send("columns", { Value::dictionary({ { sym("title"), sym("string") } }) });
    EXPECT_TRUE(ArrayModelAdapter::stores(cls));

    Value shelf = makeRecord(cls, Value::dictionary({ { sym("title"), "oak" } }));
    EXPECT_EQ(shelf.send("id"), Value(1));
    EXPECT_EQ(shelf.send("adapter"), Value("Array Model Adapter"));
    EXPECT_TRUE(shelf.send("save").truthy());
    EXPECT_EQ(cls.self().send("count"), Value(1));
    EXPECT_TRUE(cls.self().send("find", { 1 }).identical(shelf));
    EXPECT_EQ(cls.self().send("where", { sym("title") }).send("eq", { "oak" }).send("count"), Value(1));

    // A module that includes it only gains the mixin.
    Value module = rt.anonymousModule().self();
    module.send("include", { adapter });
    EXPECT_TRUE(module.send("include?", { adapter }).truthy());
    // Class methods such as count are not added to a module that includes the adapter.
    EXPECT_FALSE(module.send("respond_to?", { sym("count") }).truthy());
}

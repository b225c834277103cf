/*
 * Checks how Column derives association names from its name, type and options, and how classify
 * finds the associated class. Each column is built with nullptr as its first argument. The tests
 * compare derived keys and names, and check which error each case that cannot resolve a class
 * raises.
 */
#include <gtest/gtest.h>

#include "lib/model/Column.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using qw::model::Column;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

// Builds an options dictionary from key and value pairs.
Value options(std::initializer_list<std::pair<Value, Value>> entries)
{
    return Value::dictionary(entries);
}

}

TEST(Column, NamesOfAnAssociation)
{
    Column tasks(nullptr, "tasks", Value::symbol("has_many"), Value());
    // With no options, a has_many named "tasks" gives the foreign key task_id.
    EXPECT_EQ(tasks.foreign_key(), Symbol("task_id"));
    EXPECT_EQ(tasks.class_name(), "tasks");
    // Asking for an option that was never given returns nil.
    EXPECT_EQ(tasks.option("default"), Value());

    // The foreign_key option replaces the derived key, and "as" gives the polymorphic type column
    // commentable_type.
    Column owned(nullptr, "tasks", Value::symbol("has_many"),
        options({ { Value::symbol("foreign_key"), "owner_ref" }, { Value::symbol("as"), "commentable" } }));
    EXPECT_EQ(owned.foreign_key(), Symbol("owner_ref"));
    EXPECT_EQ(owned.foreign_polymorphic_type(), Symbol("commentable_type"));
    EXPECT_EQ(owned.primary_key(), Symbol("id"));
}

TEST(Column, ClassifyLooksTheClassUpOnceAndRefusesWhatIsNoAssociation)
{
    auto& runtime = qw::runtime::Runtime::instance();
    auto& job = runtime.defineClass("ColumnTestJob");
    Value given = options({ { Value::symbol("joined_class_name"), "ColumnTestJob" } });
    Column jobs(nullptr, "tasks", Value::symbol("has_many"), given);
    // A second call returns the same class named by joined_class_name.
    EXPECT_EQ(&jobs.classify(), &job);
    EXPECT_EQ(&jobs.classify(), &job);

    auto& other = runtime.defineClass("ColumnTestOther");
    Value explicit_class = options({ { Value::symbol("class"), other.self() } });
    Column owner(nullptr, "nowhere", Value::symbol("belongs_to"), explicit_class);
    // Building the column takes the class option out of the passed dictionary, yet classify still
    // returns that class.
    EXPECT_FALSE(explicit_class.asDictionary().contains(Value::symbol("class")));
    EXPECT_EQ(&owner.classify(), &other);

    Column missing(nullptr, "nowhere", Value::symbol("belongs_to"), Value());
    // No class is defined for "nowhere", so this raises NameError; a polymorphic belongs_to raises
    // RuntimeError instead.
    EXPECT_THROW(missing.classify(), qw::runtime::NameError);
    Column polymorphic(nullptr, "owner", Value::symbol("belongs_to"), options({ { Value::symbol("polymorphic"), true } }));
    EXPECT_THROW(polymorphic.classify(), qw::runtime::RuntimeError);
    // A column whose type is not a relation refuses to classify.
    Column day(nullptr, "day", Value::symbol("string"), Value());
    try {
        day.classify();
        FAIL();
    } catch (const qw::runtime::RuntimeError& error) {
        EXPECT_STREQ(error.what(), "day is not a relation. This isn't supposed to happen.");
    }
    try {
        // A column with no type fails in its constructor.
        Column untyped(nullptr, "day", Value(), Value());
        FAIL();
    } catch (const qw::runtime::RuntimeError& error) {
        EXPECT_STREQ(error.what(), "columns need a type declared.");
    }
}

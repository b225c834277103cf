/*
 * Tests for ArrayFinderQuery, a query that narrows a list of in-memory records. make takes the
 * list and an optional field name; each operator keeps the records whose field passes, where
 * switches the field for the operators that follow, and to_a, count, first, last and each read the
 * current list. The record classes are defined once per name through ArrayModelAdapter. The cases
 * cover comparison operators, text folding, pattern matching, failures that leave the list as it
 * was, ordering, and building records through a parent association.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/ArrayFinderQuery.h"
#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

using namespace qw::model;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

// An in-memory class with a text column `label` and an integer column `size`.
qw::runtime::Class& item_class(const char* name)
{
    // Returns the class already defined under this name, so calling again with the same name does
    // not define it a second time.
    if (auto existing = qw::runtime::Runtime::instance().constant(name))
        return existing->as<qw::runtime::Class>();
    auto& cls = ArrayModelAdapter::define(name);
    // The columns are given as a dictionary of name to type; shelf_id is declared as well.
    ModelClass::of(cls).columns({ Value::dictionary({ { sym("label"), sym("string") }, { sym("size"), sym("integer") },
        { sym("shelf_id"), sym("integer") } }) });
    return cls;
}

Value make(qw::runtime::Class& cls, Value label, Value size = Value())
{
    // Creates the record through the class's new, with size nil unless given.
    Value record = cls.self().send("new", { Value::dictionary({ { sym("label"), label }, { sym("size"), size } }) });
    return record;
}

std::shared_ptr<ArrayFinderQuery> query_over(const std::vector<Value>& records, const char* field)
{
    Value list = Value::list();
    for (const Value& record : records)
        list.asList().push(record);
    // The field names the column that the first operator compares.
    return ArrayFinderQuery::make(list, sym(field));
}

std::vector<std::string> labels(const Value& records)
{
    std::vector<std::string> found;
    for (const Value& record : records.asList())
        found.push_back(record.send("label").isNil() ? "nil" : record.send("label").asText());
    return found;
}

} // namespace

// The ordering operators keep the records whose value is greater (less ...) than the query
// value, as their names say.
TEST(ArrayFinderQueryTest, ComparisonOperatorsKeepWhatTheirNamesSay)
{
    auto& cls = item_class("QueryNumbers");
    std::vector<Value> records { make(cls, "three", 3), make(cls, "five", 5), make(cls, "seven", 7) };
    struct Case {
        const char* op;
        std::vector<std::string> kept;
    };
    // Sizes 3, 5 and 7 compared with 5: gt keeps only seven, gte keeps five and seven, ne keeps
    // three and seven; the symbol forms such as > and == behave like their word forms.
    for (const Case& c : std::vector<Case> { { "eq", { "five" } }, { "ne", { "three", "seven" } }, { "gt", { "seven" } },
             { "lt", { "three" } }, { "gte", { "five", "seven" } }, { "lte", { "three", "five" } }, { ">", { "seven" } },
             { "==", { "five" } }, { "<=", { "three", "five" } } }) {
        auto query = query_over(records, "size");
        // Operators are sent by name through the runtime, and the value they return answers to_a.
        Value result = query->self().send(c.op, { 5 });
        EXPECT_EQ(labels(result.send("to_a")), c.kept) << c.op;
    }
}

TEST(ArrayFinderQueryTest, TextsFoldToTheirUnderscoreFormUnlessCaseSensitive)
{
    auto& cls = item_class("QueryTexts");
    std::vector<Value> records { make(cls, "foo_bar"), make(cls, "FooBar"), make(cls, "FOO_BAR"), make(cls, "foobar"),
        make(cls, "5") };
    struct Case {
        Value value;
        Value options;
        std::vector<std::string> kept;
    };
    const Value sensitive = Value::dictionary({ { sym("case_sensitive"), true } });
    // With no options, "FooBar" and "Foo-Bar" both fold to foo_bar and match foo_bar, FooBar and
    // FOO_BAR, but not foobar. With case_sensitive, or even an empty options dictionary, only the
    // exact text matches. The integer 5 does not match the text "5".
    for (const Case& c : std::vector<Case> {
             { "FooBar", Value(), { "foo_bar", "FooBar", "FOO_BAR" } },
             { "Foo-Bar", Value(), { "foo_bar", "FooBar", "FOO_BAR" } },
             { "FooBar", sensitive, { "FooBar" } },
             { "FooBar", Value::dictionary(), { "FooBar" } },
             { 5, Value(), {} },
         }) {
        auto query = query_over(records, "label");
        query->eq(c.value, c.options);
        EXPECT_EQ(labels(query->to_a()), c.kept) << c.value.inspect();
    }
}

// The pattern is used as it stands (never folded); the stored value is matched as stored.
TEST(ArrayFinderQueryTest, ContainMatchesThePatternAnywhere)
{
    auto& cls = item_class("QueryPatterns");
    std::vector<Value> records { make(cls, "xabcx"), make(cls, "ABC"), make(cls, "xABCx"), make(cls, "q"),
        make(cls, "a\nb"), make(cls, Value()), make(cls, "_") };
    const Value sensitive = Value::dictionary({ { sym("case_sensitive"), true } });
    struct Case {
        const char* pattern;
        Value options;
        std::vector<std::string> kept;
    };
    // "a.c" matches abc in any case, so the dot is a pattern character; "a.b" also matches across
    // a newline. With case_sensitive, "[a-z]" keeps only labels holding a lowercase letter. No
    // case keeps the nil label or "_".
    for (const Case& c : std::vector<Case> {
             { "a.c", Value(), { "xabcx", "ABC", "xABCx" } },
             { "abc", Value(), { "xabcx", "ABC", "xABCx" } },
             { "ABC", Value(), { "xabcx", "ABC", "xABCx" } },
             { "ABC", sensitive, { "ABC", "xABCx" } },
             { "[a-z]", sensitive, { "xabcx", "xABCx", "q", "a\nb" } },
             { "a.b", Value(), { "a\nb" } },
         }) {
        auto query = query_over(records, "label");
        query->self().send("like", { c.pattern, c.options });
        EXPECT_EQ(labels(query->to_a()), c.kept) << c.pattern;
    }
}

TEST(ArrayFinderQueryTest, FailuresLeaveTheListAsItWas)
{
    auto& cls = item_class("QueryFailures");
    std::vector<Value> records { make(cls, "a", 3), make(cls, "b"), make(cls, "c", 7) };
    auto query = query_over(records, "size");
    try {
        // Record b's nil size cannot be compared with 5, so gt raises and the count stays at 3.
        query->gt(5);
        FAIL() << "no error";
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "comparison of NilClass with Integer failed");
    }
    EXPECT_EQ(query->count(), 3);

    // where switches the field to label for the operators that follow.
    query->where(sym("label"));
    // An unfinished pattern raises ArgumentError and a pattern that is not text raises TypeError;
    // neither changes the list.
    EXPECT_THROW(query->contain("[a-"), qw::runtime::ArgumentError);
    EXPECT_THROW(query->contain(5), qw::runtime::TypeError);
    EXPECT_EQ(query->count(), 3);

    try {
        query->order(Value());
        FAIL() << "no error";
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "you must supply a field name to sort unless you supply a block.");
    }
    // Sorting by size also compares b's nil size, so it raises and leaves the order a, b, c.
    EXPECT_THROW(query->order(sym("size")), qw::runtime::ArgumentError);
    EXPECT_EQ(labels(query->to_a()), (std::vector<std::string> { "a", "b", "c" }));
    // each given no callable raises ArgumentError.
    EXPECT_THROW(query->each(nullptr), qw::runtime::ArgumentError);
}

TEST(ArrayFinderQueryTest, ChainsReadsAndOrders)
{
    auto& cls = item_class("QueryChains");
    std::vector<Value> records { make(cls, "b", 1), make(cls, "a", 2), make(cls, "c", 3), make(cls, "a", 9) };
    auto query = query_over(records, "label");
    // The filters chain: label a leaves sizes 2 and 9, then size greater than 5 leaves only 9.
    query->eq("a").where(sym("size")).gt(5);
    EXPECT_EQ(query->count(), 1);
    EXPECT_EQ(query->first().send("size"), Value(9));

    auto sizes = query_over(records, "size");
    // in returns the matching records as a list rather than the query.
    Value kept = sizes->in(Value::list({ 1, 2 }));
    ASSERT_TRUE(kept.isList());
    EXPECT_EQ(labels(kept), (std::vector<std::string> { "b", "a" }));

    auto sorted = query_over(records, "size");
    sorted->order(sym("label"));
    EXPECT_EQ(labels(sorted->to_a()), (std::vector<std::string> { "a", "a", "b", "c" }));
    // The block returns the second size minus the first, which sorts sizes descending: 9, 3, 2, 1,
    // that is a, c, a, b. So first(2) gives a and c, last(2) gives a and b, and last(9) gives all
    // four.
    sorted->order(Value(), Value::block([](qw::runtime::Args args) { return args[1].send("size") - args[0].send("size"); }));
    EXPECT_EQ(sorted->first().send("size"), Value(9));
    EXPECT_EQ(labels(sorted->first(2)), (std::vector<std::string> { "a", "c" }));
    EXPECT_EQ(labels(sorted->last(2)), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(sorted->last(9).asList().size(), 4U);

    auto none = query_over(records, "size");
    none->eq(100);
    EXPECT_EQ(none->count(), 0);
    EXPECT_TRUE(none->first().isNil());
    EXPECT_TRUE(none->last().isNil());
    EXPECT_TRUE(none->first(2).asList().empty());
    int calls = 0;
    none->each([&](const Value&) { ++calls; });
    EXPECT_EQ(calls, 0);
    // A query made with the default constructor holds an empty list.
    EXPECT_TRUE(ArrayFinderQuery().to_a().asList().empty());
}

TEST(ArrayFinderQueryTest, AssociationQueriesBuildAndAttachToTheParent)
{
    auto& shelves = item_class("QueryShelf");
    auto& items = item_class("QueryShelfItem");
    Value shelf = make(shelves, "top");
    ASSERT_TRUE(shelf.send("save").truthy());

    auto orphan = ArrayFinderQuery::make(Value::list());
    try {
        // build on a query that belongs to no parent raises.
        orphan->build();
        FAIL() << "no error";
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Creating on a relation requires the parent be saved first.");
    }

    auto query = ArrayFinderQuery::make(Value::list(), sym("query_shelf_id"));
    // The query now belongs to the saved shelf and builds items; the foreign key field is added to
    // the item class only after this.
    query->belongs_to(shelf, &items);
    ModelClass::of(items).add_field("query_shelf_id", sym("integer"));
    // The parent's id replaces the 99 given for query_shelf_id, and the built record stays new.
    Value built = query->build(Value::dictionary({ { sym("label"), "x" }, { sym("query_shelf_id"), 99 } }));
    EXPECT_EQ(built.send("query_shelf_id"), shelf.send("id"));
    EXPECT_TRUE(built.as<Record>().new_record());

    // create builds the record and saves it.
    Value created = query->create(Value::dictionary({ { sym("label"), "y" } }));
    EXPECT_FALSE(created.as<Record>().new_record());

    // A stored record that saves: the parent is not saved again.
    shelf.send("label=", { "changed" });
    // push of an already stored record returns true, and the shelf keeps its unsaved label change.
    EXPECT_EQ(query->push(created), Value(true));
    EXPECT_TRUE(shelf.as<Record>().dirty());
}

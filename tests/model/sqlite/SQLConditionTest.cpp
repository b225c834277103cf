/*
 * Tests how SQLCondition turns clause dictionaries into a WHERE text and how SqlValue writes
 * single values as SQL literals. The where helper builds the conditions for the table tasks, wraps
 * each one as an Entry and joins them. Each case pairs a clause with its expected text, and the
 * clause's inspect output is reported on a mismatch.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/sqlite/SQLCondition.h"
#include "lib/model/sqlite/SqlValue.h"
#include "runtime/ArgumentError.h"
#include "runtime/TypeError.h"

using namespace qw::model;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

// The WHERE clause of one clause on the table tasks.
std::string where(const Value& clause)
{
    std::vector<SQLCondition::Entry> entries;
    for (auto& condition : SQLCondition::build_from_clause("tasks", clause))
        entries.emplace_back(std::move(condition));
    // to_sql_str gives an empty optional when there are no entries, as the empty dictionary case
    // shows; value_or makes that case comparable as text.
    return SQLCondition::to_sql_str(entries).value_or("<none>");
}

Value op(const char* name, Value operand)
{
    // Builds a value hash with one operator keyed by symbol, such as { >=: 2 }, because an
    // operator keyed by text is refused.
    return Value::dictionary({ { sym(name), std::move(operand) } });
}

} // namespace

TEST(SQLCondition, ConditionTexts)
{
    struct Case {
        Value clause;
        std::string expected;
    };
    // Operators adapt to the kind of value given. ne with a list gives NOT IN, and not_in with a
    // single value gives <>. A range built as range(1, 4, true) gives BETWEEN 1 AND 3. A Time
    // becomes its seconds since 1970 UTC, so 00:00:05 gives 5.
    const std::vector<Case> cases = {
        { Value::dictionary({ { sym("status"), "done" } }), R"(WHERE ("tasks"."status" = 'done'))" },
        { Value::dictionary({ { sym("ordr"), op(">=", 2) } }), R"(WHERE ("tasks"."ordr" >= 2))" },
        { Value::dictionary({ { sym("id"), Value::list({ 1, 2, "x" }) } }), R"(WHERE ("tasks"."id" IN (1, 2, 'x')))" },
        { Value::dictionary({ { sym("id"), Value() } }), R"(WHERE ("tasks"."id" IS NULL))" },
        { Value::dictionary({ { sym("ordr"), op("between", Value::range(1, 3)) } }),
            R"(WHERE ("tasks"."ordr" BETWEEN 1 AND 3))" },
        { Value::dictionary({ { sym("ordr"), op("in_range", Value::range(1, 4, true)) } }),
            R"(WHERE ("tasks"."ordr" BETWEEN 1 AND 3))" },
        // Bounds and members that are not numbers are quoted like any text.
        { Value::dictionary({ { sym("day"), op("between", Value::range("2024-05-01", "2024-05-07")) } }),
            R"(WHERE ("tasks"."day" BETWEEN '2024-05-01' AND '2024-05-07'))" },
        { Value::dictionary({ { sym("ordr"), op("ne", Value::list({ 1, 2 })) } }), R"(WHERE ("tasks"."ordr" NOT IN (1, 2)))" },
        { Value::dictionary({ { sym("ordr"), op("not_in", 2) } }), R"(WHERE ("tasks"."ordr" <> 2))" },
        { Value::dictionary({ { sym("ordr"), op("!=", Value()) } }), R"(WHERE ("tasks"."ordr" IS NOT NULL))" },
        { Value::dictionary({ { sym("ordr"), op("eq", 2.5) } }), R"(WHERE ("tasks"."ordr" = 2.5))" },
        { Value::dictionary({ { sym("stamp"), op("like", "2024-05-01%") } }),
            R"(WHERE ("tasks"."stamp" LIKE '2024-05-01%'))" },
        // True and false as they are stored; symbols by name; quotes doubled.
        { Value::dictionary({ { sym("done"), true }, { sym("hidden"), false } }),
            R"(WHERE ("tasks"."done" = 1) AND ("tasks"."hidden" = 0))" },
        { Value::dictionary({ { sym("status"), sym("done") } }), R"(WHERE ("tasks"."status" = 'done'))" },
        { Value::dictionary({ { sym("due"), op("<", Value(qw::runtime::Time::utc(1970, 1, 1, 0, 0, 5))) } }),
            R"(WHERE ("tasks"."due" < 5))" },
        { Value::dictionary({ { sym("task"), "a'b \"c\"" } }), R"(WHERE ("tasks"."task" = 'a''b "c"'))" },
        // A one-entry hash key qualifies the column with another table; only the first
        // operator of a value hash counts.
        { Value::dictionary({ { Value::dictionary({ { "work_sessions", sym("stamp") } }), "x" } }),
            R"(WHERE ("work_sessions"."stamp" = 'x'))" },
        { Value::dictionary({ { sym("ordr"), Value::dictionary({ { sym("<"), 3 }, { sym(">"), 9 } }) } }),
            R"(WHERE ("tasks"."ordr" < 3))" },
        { Value::dictionary(), "<none>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(where(c.clause), c.expected) << c.clause.inspect();
}

TEST(SQLCondition, RawTextsKeepTheirPlace)
{
    std::vector<SQLCondition::Entry> entries;
    // Built conditions and raw SQL strings can be mixed; raw text is wrapped in parentheses and
    // joined with AND in the order given.
    entries.emplace_back(SQLCondition("tasks", "day", "D"));
    entries.emplace_back(std::string("ordr > 1"));
    entries.emplace_back(SQLCondition("tasks", "status", "done"));
    EXPECT_EQ(SQLCondition::to_sql_str(entries),
        R"(WHERE ("tasks"."day" = 'D') AND (ordr > 1) AND ("tasks"."status" = 'done'))");
}

TEST(SQLCondition, ConditionsThatCannotBeWrittenRaiseInsteadOfBeingLeftOut)
{
    // Each clause here is refused: an unknown operator, an operator keyed by text rather than
    // symbol, a list for >, a range for =, a non-range or reversed range for between, and a value
    // hash with no operator.
    const std::vector<Value> clauses = {
        Value::dictionary({ { sym("id"), op("~", 3) } }),
        Value::dictionary({ { sym("task"), Value::dictionary({ { "like", "x%" } }) } }),  // operator as text
        Value::dictionary({ { sym("ordr"), op(">", Value::list({ 1, 2 })) } }),
        Value::dictionary({ { sym("ordr"), op("=", Value::range(1, 3)) } }),
        Value::dictionary({ { sym("ordr"), op("between", 3) } }),
        Value::dictionary({ { sym("ordr"), op("between", Value::range(3, 1)) } }),
        Value::dictionary({ { sym("ordr"), Value::dictionary() } }),
    };
    for (const auto& clause : clauses)
        EXPECT_THROW(where(clause), qw::runtime::ArgumentError) << clause.inspect();
}

TEST(SqlValue, RowLiterals)
{
    // Literals follow the same rules as condition values: booleans become 1 and 0, and text is
    // quoted with doubled single quotes. A list has no single literal and raises a TypeError.
    EXPECT_EQ(SqlValue::literal(Value()), "NULL");
    EXPECT_EQ(SqlValue::literal(42), "42");
    EXPECT_EQ(SqlValue::literal(2.5), "2.5");
    EXPECT_EQ(SqlValue::literal(true), "1");
    EXPECT_EQ(SqlValue::literal(false), "0");
    EXPECT_EQ(SqlValue::literal("a'b"), "'a''b'");
    EXPECT_EQ(SqlValue::literal("day"), "'day'");
    EXPECT_THROW(SqlValue::literal(Value::list({ 1 })), qw::runtime::TypeError);
}

/*
 * Checks that each SqlText builder produces exactly the expected SQL text for schema statements,
 * row statements, literals and WHERE clauses. Each test hands a list of built and expected pairs
 * to one helper, which compares them one at a time, so each wrong pair is reported and the rest
 * are still checked.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/sqlite/SqlText.h"

using qw::model::SqlText;

namespace {

// Pairs the text a builder returned with the exact text wanted; the whole string is compared, so
// spacing such as a doubled blank matters.
struct Case {
    std::string built;
    std::string expected;
};

// Uses EXPECT_EQ rather than ASSERT_EQ, so every mismatch in the list shows up in one run; an
// empty list passes.
void expect_all(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

} // namespace

// Identifiers are double-quoted, and drop and create table name the "main" schema while
// create_index does not. Without an explicit name the index is named from table, column and
// "_idx", so tasks and id give tasks_id_idx. A non-unique index leaves a double blank where UNIQUE
// would stand, and a column with no constraints keeps a trailing blank before its comma.
TEST(SqlText, SchemaStatements)
{
    expect_all({
        { SqlText::table_exists("tasks"), "SELECT 1 FROM sqlite_master WHERE type='table' AND name='tasks';" },
        // A quote in the name stays inside the literal.
        { SqlText::table_exists("o'brien"), "SELECT 1 FROM sqlite_master WHERE type='table' AND name='o''brien';" },
        { SqlText::drop_table("key_vals"), R"(DROP TABLE IF EXISTS "main"."key_vals";)" },
        { SqlText::create_table("key_vals",
              { SqlText::column_definition("id", "integer", { "NOT NULL", "PRIMARY KEY", "AUTOINCREMENT" }),
                  SqlText::column_definition("key", "text collate nocase", {}),
                  SqlText::column_definition("val", "text collate nocase", {}) }),
            R"(CREATE TABLE IF NOT EXISTS "main"."key_vals" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "key" text collate nocase , "val" text collate nocase  );)" },
        { SqlText::create_index("tasks", { "id" }, true),
            R"(CREATE UNIQUE INDEX IF NOT EXISTS "tasks_id_idx" ON "tasks" ("id");)" },
        { SqlText::create_index("tasks", { "day" }, false),
            R"(CREATE  INDEX IF NOT EXISTS "tasks_day_idx" ON "tasks" ("day");)" },
        { SqlText::create_index("tasks", { "day" }, true, "x"), R"(CREATE UNIQUE INDEX IF NOT EXISTS "x" ON "tasks" ("day");)" },
        { SqlText::create_index("notes", { "owner_type", "owner_id" }, false, "notes_owner_idx"),
            R"(CREATE  INDEX IF NOT EXISTS "notes_owner_idx" ON "notes" ("owner_type", "owner_id");)" },
    });
}

// Values given to insert and update are spliced in as written, so they must already be literals
// such as 'x'. update takes the id as text and builds the WHERE on the table's own id column, and
// insert with no columns falls back to DEFAULT VALUES.
TEST(SqlText, RowStatements)
{
    expect_all({
        { SqlText::select(R"("tasks".*)", "tasks", std::nullopt, std::nullopt), R"(SELECT "tasks".* FROM "tasks";)" },
        { SqlText::select(R"("tasks".*)", "tasks", std::nullopt, R"(ORDER BY "tasks"."ordr" ASC)"),
            R"(SELECT "tasks".* FROM "tasks" ORDER BY "tasks"."ordr" ASC;)" },
        // An empty fragment still takes its blank.
        { SqlText::select("COUNT(*) AS _sql_count", "tasks", std::string(), std::nullopt),
            R"(SELECT COUNT(*) AS _sql_count FROM "tasks" ;)" },
        { SqlText::insert("key_vals", { { "key", "'op_id'" }, { "val", "'x'" } }),
            R"(INSERT INTO "key_vals" ("key", "val") VALUES ('op_id', 'x');)" },
        { SqlText::insert("shelves", {}), R"(INSERT INTO "shelves" DEFAULT VALUES;)" },
        { SqlText::update("7", "tasks", { { "task", "'x'" }, { "status", "'done'" } }),
            R"(UPDATE "tasks" SET "task" = 'x', "status" = 'done' WHERE ("tasks"."id" = 7);)" },
        { SqlText::delete_from("tasks", std::nullopt), R"(DELETE FROM "tasks";)" },
        { SqlText::delete_from("tasks", R"(WHERE ("tasks"."id" = 3))"), R"(DELETE FROM "tasks" WHERE ("tasks"."id" = 3);)" },
    });
}

// text_literal doubles single quotes and leaves double quotes alone; where wraps each condition in
// parentheses and joins them with AND.
TEST(SqlText, LiteralsAndWhereClauses)
{
    expect_all({
        { SqlText::text_literal("a'b"), "'a''b'" },
        { SqlText::text_literal("say \"hi\""), "'say \"hi\"'" },
        { SqlText::text_literal(""), "''" },
        { SqlText::column_reference("tasks", "day"), R"("tasks"."day")" },
        { *SqlText::where({ R"("tasks"."day" = 'D')", R"("tasks"."status" = 'done')" }),
            R"(WHERE ("tasks"."day" = 'D') AND ("tasks"."status" = 'done'))" },
    });
    // With no conditions where answers no value rather than an empty string, matching the absent
    // fragment that select and delete_from accept.
    EXPECT_FALSE(SqlText::where({}).has_value());
}

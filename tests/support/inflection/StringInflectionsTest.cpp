/*
 * Checks the count-taking and enum forms of the text helpers. pluralize keeps the singular only
 * for a count of exactly one, integer or floating; zero, minus one and a missing count all give
 * the plural. camelcase and titlecase are second names.
 */
#include <gtest/gtest.h>

#include "lib/support/inflection/StringInflections.h"

using namespace qw::support;

TEST(StringInflections, PluralizeWithACount)
{
    EXPECT_EQ(pluralize("task", 1), "task");
    EXPECT_EQ(pluralize("task", 1.0), "task");
    EXPECT_EQ(pluralize("task", 2), "tasks");
    EXPECT_EQ(pluralize("task", 0), "tasks");
    EXPECT_EQ(pluralize("task", std::nullopt), "tasks");
    EXPECT_EQ(pluralize("person", -1), "people");
}

TEST(StringInflections, CamelizeBySymbolAndSecondNames)
{
    EXPECT_EQ(camelize("key_val", FirstLetter::upper), "KeyVal");
    EXPECT_EQ(camelize("key_val", FirstLetter::lower), "keyVal");
    EXPECT_EQ(camelcase("ui_view"), "UIView");
    EXPECT_EQ(camelcase("ui_view", FirstLetter::lower), "uiView");
    // titlecase drops the trailing _id, as titleize does.
    EXPECT_EQ(titlecase("work_session_id"), "Work Session");
}

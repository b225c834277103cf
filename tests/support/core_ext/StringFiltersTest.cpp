/*
 * Checks the text filters, which count characters rather than bytes: access by position, first and
 * last, exclude, the prefix and suffix tests, squish, truncate, indent and strip_heredoc. The
 * cases cover negative positions, out-of-range values and non-ASCII text.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/EnumerableHelpers.h"
#include "lib/support/core_ext/StringFilters.h"
#include "runtime/ArgumentError.h"

using namespace qw::support;

namespace {

const std::optional<std::string> nil = std::nullopt;

} // namespace

TEST(StringFilters, AccessByPosition)
{
    // Negative positions count from the end, with -1 as the last character. A position outside the
    // text gives no result.
    const std::pair<long long, std::optional<std::string>> atCases[] = { { 0, "h" }, { -1, "o" }, { 4, "o" },
                                                                         { 5, nil }, { -6, nil } };
    for (const auto& [position, expected] : atCases)
        EXPECT_EQ(at("hello", position), expected) << position;

    // Position 5 gives the empty tail, but 6 is out of range and gives nothing.
    const std::pair<long long, std::optional<std::string>> fromCases[] = { { 0, "hello" }, { 3, "lo" }, { 5, "" },
                                                                           { 6, nil }, { -2, "lo" }, { -6, nil } };
    for (const auto& [position, expected] : fromCases)
        EXPECT_EQ(from("hello", position), expected) << position;

    // to clamps a large position to the whole text, and a too-negative one to empty text instead
    // of no result.
    const std::pair<long long, std::optional<std::string>> toCases[] = { { 0, "h" }, { 2, "hel" }, { 10, "hello" },
                                                                         { -2, "hell" }, { -7, "" } };
    for (const auto& [position, expected] : toCases)
        EXPECT_EQ(to("hello", position), expected) << position;

    EXPECT_EQ(at("hello", 3, 1), "");
    // Characters, not bytes.
    EXPECT_EQ(at("gr\u00fc\u00dfe", 3), "\u00df");
    EXPECT_EQ(from("\u00e9t\u00e9", 1), "t\u00e9");
    EXPECT_EQ(to("\u2603\u2604x", 1), "\u2603\u2604");
}

TEST(StringFilters, FirstAndLast)
{
    EXPECT_EQ(first("hello"), "h");
    EXPECT_EQ(first("hello", 0), "");
    EXPECT_EQ(first("hello", 3), "hel");
    EXPECT_EQ(first("hello", 10), "hello");
    // A negative count drops that many characters: from the end for first, from the start for
    // last. last with -6 on five characters gives nothing.
    EXPECT_EQ(first("hello", -2), "hel");
    EXPECT_EQ(first(""), "");
    EXPECT_EQ(last("hello"), "o");
    EXPECT_EQ(last("hello", 3), "llo");
    EXPECT_EQ(last("hello", 0), "");
    EXPECT_EQ(last("hello", -2), "llo");
    EXPECT_EQ(last("hello", -6), nil);
    EXPECT_EQ(last(""), "");
    EXPECT_EQ(last("na\u00efve", 3), "\u00efve");
}

TEST(StringFilters, ExcludeAndPrefixes)
{
    EXPECT_TRUE(exclude("focus time", "break"));
    EXPECT_FALSE(exclude("focus time", "us t"));
    // Texts pick the text form also where the collection form is declared.
    EXPECT_TRUE(exclude(std::string("focus"), std::string("x")));
    EXPECT_TRUE(starts_with("work_session", { "task", "work" }));
    EXPECT_FALSE(starts_with("work_session", {}));
    EXPECT_TRUE(ends_with("work_session", { "_session" }));
    EXPECT_FALSE(ends_with("work_session", { "work" }));
}

TEST(StringFilters, Squish)
{
    EXPECT_EQ(squish(" \t\n \r\n"), "");
    // Each run of white space, including no-break and em spaces, becomes one blank, and both ends
    // are trimmed.
    EXPECT_EQ(squish("  plan\nthe \t day\u00a0\u2003now \n"), "plan the day now");
    std::string text = " a  b ";
    // squish_bang changes the string in place and returns a reference to that same string.
    EXPECT_EQ(&squish_bang(text), &text);
    EXPECT_EQ(text, "a b");
}

TEST(StringFilters, Truncate)
{
    const std::string text = "Plan the day before it starts";
    ASSERT_EQ(text.size(), 29u);
    // The limit includes the omission, so 17 characters plus "..." make 20. A separator moves the
    // cut back to its last occurrence before the limit; a separator that never occurs changes
    // nothing.
    EXPECT_EQ(qw::support::truncate(text, 20), "Plan the day befo...");
    EXPECT_EQ(qw::support::truncate(text, 20, { .separator = " " }), "Plan the day...");
    EXPECT_EQ(qw::support::truncate(text, 20, { .omission = "" }), "Plan the day before ");
    EXPECT_EQ(qw::support::truncate(text, 20, { .omission = "\u2026" }), "Plan the day before\u2026");
    EXPECT_EQ(qw::support::truncate(text, 20, { .separator = "#" }), "Plan the day befo...");
    EXPECT_EQ(qw::support::truncate(text, 29), text);
    EXPECT_EQ(qw::support::truncate(text, 100), text);
    // A limit below the omission's length cuts from the end.
    EXPECT_EQ(qw::support::truncate("finish the report", 2), "finish the repor...");
    // A limit far below zero leaves no text at all, only the omission.
    EXPECT_EQ(qw::support::truncate("abc", -10), "...");
    // Characters, not bytes.
    EXPECT_EQ(qw::support::truncate("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 5), "\u00e9\u00e9...");
}

TEST(StringFilters, Indent)
{
    EXPECT_EQ(indent("one\n\ntwo", 2), "  one\n\n  two");
    // Blank lines are indented only when the fourth argument is true.
    EXPECT_EQ(indent("one\n\ntwo", 2, std::nullopt, true), "  one\n  \n  two");
    // With no indent string, a tab is used when the text already contains one, so "one" gets two
    // tabs and "\ttwo" gets three.
    EXPECT_EQ(indent("one\n\ttwo", 2), "\t\tone\n\t\t\ttwo");
    EXPECT_EQ(indent("one\n  two", 1, "> "), "> one\n>   two");
    EXPECT_EQ(indent("", 2), "");

    std::string empty;
    // indent_bang answers false for empty text and true otherwise, even when the count is zero.
    EXPECT_FALSE(indent_bang(empty, 2));
    std::string text = "a\nb";
    EXPECT_TRUE(indent_bang(text, 1));
    EXPECT_EQ(text, " a\n b");
    std::string unchanged = "a";
    EXPECT_TRUE(indent_bang(unchanged, 0));
    EXPECT_EQ(unchanged, "a");

    try {
        indent("a", -1);
        FAIL();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "negative argument");
    }
}

TEST(StringFilters, StripHeredoc)
{
    // The smallest leading indent is removed from every line, so a line starting at column 0 means
    // nothing is removed.
    EXPECT_EQ(strip_heredoc("    one\n      two\n"), "one\n  two\n");
    EXPECT_EQ(strip_heredoc("one\n    two"), "one\n    two");
    // A blank-only line indented by less than the width keeps its blanks.
    EXPECT_EQ(strip_heredoc("    one\n  \n    two"), "one\n  \ntwo");
    EXPECT_EQ(strip_heredoc(""), "");
    // A tab sorts before a blank: the least run is chosen in text order, not by length.
    EXPECT_EQ(strip_heredoc("\t\tone\n  two"), "one\ntwo");
    EXPECT_EQ(strip_heredoc("  one\n\t\t\t\ttwo"), "  one\ntwo");
}

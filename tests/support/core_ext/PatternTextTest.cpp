/*
 * Checks the whitespace-only blank test on plain text and the ICU pattern helpers: reading the
 * multiline flag among other flags, rejecting bad syntax, and replacing every match.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/PatternText.h"
#include "lib/support/core_ext/TextBlank.h"

using namespace qw::support;

TEST(TextBlank, WhiteSpaceOnlyIsBlank)
{
    EXPECT_TRUE(blank(""));
    EXPECT_TRUE(blank(" \t\r\n "));
    EXPECT_TRUE(blank("\u00a0\u2003"));
    EXPECT_FALSE(blank(" a "));
    EXPECT_FALSE(blank("0"));
}

TEST(PatternText, MultilineOptionIsSeenAmongOthers)
{
    EXPECT_TRUE(multiline(*compilePattern("^a$", UREGEX_MULTILINE)));
    EXPECT_TRUE(multiline(*compilePattern("^a$", UREGEX_MULTILINE | UREGEX_CASE_INSENSITIVE)));
    EXPECT_FALSE(multiline(*compilePattern("^a$", UREGEX_CASE_INSENSITIVE)));
    EXPECT_THROW(compilePattern("("), std::invalid_argument);
}

TEST(PatternText, ReplacesEveryMatchLiterally)
{
    auto pattern = compilePattern(R"((\d)(\d))");
    // The callback's result is inserted literally, so "$1" stays as written instead of naming a
    // group. The text between matches, including ü, passes through unchanged.
    EXPECT_EQ(replaceAll(*pattern, "a12b34ü56", [](icu::RegexMatcher& m) { return groupText(m, 2) + "$1" + groupText(m, 1); }),
              "a2$11b4$13ü6$15");
}

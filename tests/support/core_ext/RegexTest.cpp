/*
 * Checks the Regex wrapper: backslash group references in replacements, line anchors, inline and
 * case-insensitive flags, empty matches, multi-byte text, the error for a broken pattern, and byte
 * offsets reported by scan and match.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/Regex.h"
#include "runtime/ArgumentError.h"

using namespace qw::support;

TEST(Regex, GroupReferencesInReplacements)
{
    const Regex r("(?:([^f])fe|([lr])f)$", Regex::ignore_case);
    EXPECT_EQ(r.sub("wife", "\\1\\2ves"), "wives");
    EXPECT_EQ(r.sub("half", "\\1\\2ves"), "halves");
    EXPECT_EQ(Regex("(b)").gsub("abcb", "[\\0|\\&|\\\\|\\9|$1|\\q]"), "a[b|b|\\||$1|\\q]c[b|b|\\||$1|\\q]");
}

TEST(Regex, LineAnchorsEndOfTextAndInlineFlags)
{
    // $ is a line anchor, so the first match falls before the newline; ^ likewise matches at each
    // line start.
    EXPECT_EQ(Regex("$").sub("ab\ncd", "s"), "abs\ncd");
    EXPECT_EQ(Regex("^x").gsub("xa\nxb", "y"), "ya\nyb");
    EXPECT_EQ(Regex("\\w+\\Z").match("one two\n")->text(), "two");
    EXPECT_TRUE(Regex("C(?i)OW$").search("Cow"));
    // (?i) applies only to what follows it, so the leading C stays case-sensitive.
    EXPECT_FALSE(Regex("C(?i)OW$").search("cow"));
    EXPECT_TRUE(Regex("caf\u00e9", Regex::ignore_case).search("CAF\u00c9"));
}

TEST(Regex, EmptyMatchesAndMultiByteText)
{
    EXPECT_EQ(Regex("x*").gsub("abc", "-"), "-a-b-c-");
    EXPECT_EQ(Regex("[[:space:]]+").gsub("a\u00a0\u2003b\tc", " "), "a b c");
    EXPECT_EQ(Regex("(b)?c").match("c")->matched(1), false);
    EXPECT_EQ(Regex("nothing").trySub("text", "x"), std::nullopt);
    EXPECT_EQ(Regex("t").trySub("text", "t"), "text");
}

TEST(Regex, RefusesABrokenPattern)
{
    try {
        Regex r("(unclosed");
        FAIL();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("invalid regular expression /(unclosed/: U_REGEX_MISMATCHED_PAREN", 0), 0u)
            << e.what();
    }
}

TEST(Regex, MatchesKnowTheirByteOffsets)
{
    // "é" takes two bytes, "𝄞" four (a surrogate pair in ICU's UTF-16).
    const std::string text = "é𝄞 ab-cd x";
    auto matches = Regex("(\\w)(\\w)|(-)").scan(text);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].text(), "ab");
    // Offsets count UTF-8 bytes: 2 + 4 + 1 places "ab" at byte 7. A group that took no part in the
    // match reports npos.
    EXPECT_EQ(matches[0].begin(), 7u);
    EXPECT_EQ(matches[0].end(), 9u);
    EXPECT_EQ(matches[0].begin(2), 8u);
    EXPECT_EQ(matches[1].begin(), 9u);
    EXPECT_EQ(matches[1].begin(1), std::string::npos);
    EXPECT_EQ(matches[1].end(1), std::string::npos);
    EXPECT_EQ(matches[2].begin(), 10u);
    EXPECT_EQ(Regex("x").match(text)->begin(), 13u);
    EXPECT_EQ(Regex::Match({ std::string("a") }).begin(), std::string::npos);
}

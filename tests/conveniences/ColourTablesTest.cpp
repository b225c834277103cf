/*
 * Checks the two built-in colour tables: the CSS names with their RGB values, and the system
 * colours with the class operation each one maps to. Ordering, uniqueness, spot values and absent
 * spellings are checked directly on the returned tables and through their lookup functions.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lib/conveniences/CssColourTable.h"
#include "lib/conveniences/SystemColourTable.h"

using namespace qw::conveniences;

TEST(CssColourTable, HoldsTheLibrarysNamesAndValues)
{
    auto table = cssColours();
    // 143 entries: 14 common names first, in a fixed order that is not alphabetical, then the rest
    // sorted.
    ASSERT_EQ(table.size(), 143u);
    const char* common[] = {"black", "blue", "brown", "cyan", "dark_gray", "gray", "green",
                            "light_gray", "magenta", "orange", "purple", "red", "yellow", "white"};
    for (size_t i = 0; i < std::size(common); ++i)
        EXPECT_EQ(table[i].name, common[i]);
    EXPECT_EQ(table[14].name, "aliceblue");
    EXPECT_EQ(table.back().name, "yellowgreen");
    // From index 14 on, names must be in strictly ascending order, which also rules out duplicates
    // there.
    for (size_t i = 15; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].name, table[i].name);

    std::set<std::string_view> names;
    for (const auto& c : table)
        names.insert(c.name);
    // No name may repeat anywhere, including between the common block and the sorted block.
    EXPECT_EQ(names.size(), table.size());

    // green and lime share 0x00FF00, and the underscore grays are 0x555555 and 0xAAAAAA.
    const std::pair<const char*, uint32_t> values[] = {
        {"green", 0x00FF00}, {"lime", 0x00FF00}, {"brown", 0x996633}, {"orange", 0xFF8000},
        {"mediumpurple", 0x9370D8}, {"palevioletred", 0xD87093}, {"dark_gray", 0x555555},
        {"light_gray", 0xAAAAAA}, {"lintmist", 0x576077}, {"harborslate", 0x526691},
        {"quarrydusk", 0x5C5A5D}, {"aqua", 0x00FFFF}, {"fuchsia", 0xFF00FF}, {"aliceblue", 0xF0F8FF}};
    for (const auto& [name, rgb] : values)
        EXPECT_EQ(cssColourValue(name), rgb) << name;
    // Alternative gray spellings are deliberately absent and answer nothing.
    for (const char* absent : {"grey", "darkgray", "lightgray", "darkgrey", "slategrey", "dimgrey"})
        EXPECT_FALSE(cssColourValue(absent)) << absent;
}

TEST(SystemColourTable, NamesTheClassColourOperations)
{
    auto table = systemColours();
    // 50 system entries, from black to under_page_background_color.
    ASSERT_EQ(table.size(), 50u);
    EXPECT_EQ(table.front().name, "black");
    EXPECT_EQ(table.back().name, "under_page_background_color");
    const std::pair<const char*, const char*> operations[] = {
        {"black", "blackColor"}, {"dark_gray", "darkGrayColor"}, {"text_color", "textColor"},
        {"system_control_color", "systemControlColor"}, {"clear", "clearColor"},
        {"alternate_selected_control_text_color", "alternateSelectedControlTextColor"}};
    for (const auto& [name, operation] : operations) {
        const SystemColour* colour = findSystemColour(name);
        ASSERT_NE(colour, nullptr) << name;
        EXPECT_EQ(colour->operation, operation);
        // Reverse lookup by operation must return the very same entry pointer.
        EXPECT_EQ(findSystemColourByOperation(operation), colour);
    }
    EXPECT_EQ(findSystemColour("grey"), nullptr);
    // The clear entry is fully transparent.
    EXPECT_EQ(findSystemColour("clear")->components.alpha, 0.0);
}

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/day/SiteList.h"

using qw::app::SiteList;
using Rows = std::vector<std::string>;

TEST(SiteList, ReadsEachSiteWithoutItsBlanksAndOnce)
{
    // Empty pieces stay where they stand but at the end; blanks around an entry are no part
    // of it, an entry of blanks is none, and an entry already listed is not listed again.
    const std::vector<std::pair<std::string, Rows>> splits { { "", {} }, { "a.com", { "a.com" } }, { "a.com,b.com", { "a.com", "b.com" } },
        { ",a.com,,b.com,,", { "", "a.com", "", "b.com" } }, { ",", {} }, { " , ", {} }, { "\t", {} },
        { "a.com, b.com\t,\t c.com ", { "a.com", "b.com", "c.com" } }, { " reddit.com,reddit.com", { "reddit.com" } },
        { "a.com,b.com,a.com", { "a.com", "b.com" } }, { "a.com, ,b.com, ,", { "a.com", "b.com" } }, { "a.com,,b.com, ", { "a.com", "", "b.com" } },
        { " WWW.a.com/x/ ", { "WWW.a.com/x/" } }, { "a b.com", { "a b.com" } } };
    for (const auto& [text, entries] : splits) {
        EXPECT_EQ(SiteList::split(text), entries) << text;
        if (SiteList::split(SiteList::join(entries)) != entries) {
            ADD_FAILURE() << "the entries of " << text << " do not read back as themselves";
        }
    }
    EXPECT_EQ(SiteList::join({}), "");
    EXPECT_EQ(SiteList::join({ "a.com" }), "a.com");
    EXPECT_EQ(SiteList::join({ "", "a.com", "", "b.com" }), ",a.com,,b.com");
}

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
        { " WWW.a.com/x/ ", { "WWW.a.com/x/" } }, { "a b.com", { "a b.com" } },
        // Each entry reads as an add stores a typed site: its leading scheme is no part of it
        // either, and the duplicate rule takes the entries so cleaned.
        { " https://r.example", { "r.example" } }, { "p.example, https://r.example,r.example", { "p.example", "r.example" } },
        { "http://a.com,,HTTPS://b.com", { "a.com", "", "HTTPS://b.com" } }, { "a.com,https://,b.com", { "a.com", "b.com" } } };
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

// A site as an add stores it and a read takes a stored entry; what it gives reads as itself.
TEST(SiteList, ASiteLosesTheBlanksAroundItAndOnlyTheSchemesAtItsStart)
{
    const std::vector<std::pair<std::string, std::string>> typed { { "https://a.com", "a.com" }, { "http://a.com/x/", "a.com/x/" },
        { "HTTPS://A.com", "HTTPS://A.com" }, { "Http://a.com", "Http://a.com" },
        { "https://a.com/r?u=http://b", "a.com/r?u=http://b" }, { "a.com/r?u=https://b", "a.com/r?u=https://b" },
        { "http://https://a.com", "a.com" }, { "https:// http://a.com", "a.com" }, { " https://a.com\t", "a.com" },
        { "https:// a.com", "a.com" }, { " \t ", "" }, { "www.a.com", "www.a.com" }, { "https://", "" } };
    for (const auto& [text, site] : typed) {
        EXPECT_EQ(SiteList::site(text), site) << text;
        EXPECT_EQ(SiteList::site(site), site) << text;
    }
}

#include "app/day/SiteList.h"

#include <algorithm>

namespace qw::app {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::string SiteList::site(std::string_view text)
{
    // What follows a scheme is the site, so blanks there are no part of it either. Schemes
    // written one after another all go: a site so read reads as itself again, as a stored
    // entry must.
    std::string_view bare = trim(text);
    for (bool more = true; more;) {
        more = false;
        for (std::string_view scheme : { std::string_view("https://"), std::string_view("http://") }) {
            if (bare.starts_with(scheme)) {
                bare = trim(bare.substr(scheme.size()));
                more = true;
            }
        }
    }
    return std::string(bare);
}

std::vector<std::string> SiteList::split(std::string_view text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string entry = site(piece);
        // A piece of blanks, or a scheme alone, never named a site: it is not made an empty
        // entry, which the list never had.
        const bool noSite = entry.empty() && !piece.empty();
        const bool listed = !entry.empty() && std::find(entries.begin(), entries.end(), entry) != entries.end();
        if (!noSite && !listed)
            entries.push_back(std::move(entry));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    while (!entries.empty() && entries.back().empty())
        entries.pop_back();
    return entries;
}

std::string SiteList::join(const std::vector<std::string>& entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ',';
        text += entries[i];
    }
    return text;
}

} // namespace qw::app

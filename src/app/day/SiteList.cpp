#include "app/day/SiteList.h"

#include <algorithm>

namespace qw::app {

namespace {

constexpr std::string_view kBlanks = " \t";

} // namespace

std::vector<std::string> SiteList::split(std::string_view text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const std::string_view entry = trim(piece);
        // A piece of blanks never named a site: it is not made an empty entry, which the
        // list never had.
        const bool blanksOnly = entry.empty() && !piece.empty();
        const bool listed = !entry.empty() && std::find(entries.begin(), entries.end(), entry) != entries.end();
        if (!blanksOnly && !listed)
            entries.emplace_back(entry);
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

std::string_view SiteList::trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace qw::app

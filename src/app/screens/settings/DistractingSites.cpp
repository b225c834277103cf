#include "app/screens/settings/DistractingSites.h"

#include <algorithm>

#include "app/day/Op.h"
#include "runtime/Value.h"

namespace qw::app {

namespace {

constexpr std::string_view kKey = "distracting_sites";

} // namespace

std::vector<std::string> DistractingSites::split(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        pieces.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    while (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

std::string DistractingSites::join(const std::vector<std::string>& entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ',';
        text += entries[i];
    }
    return text;
}

std::string DistractingSites::normalise(std::string_view typed)
{
    for (std::string_view scheme : { std::string_view("https://"), std::string_view("http://") }) {
        if (typed.substr(0, scheme.size()) == scheme)
            return std::string(typed.substr(scheme.size()));
    }
    return std::string(typed);
}

std::vector<std::string> DistractingSites::entries() const
{
    const runtime::Value stored = m_op.getVal(kKey);
    if (stored.isNil())
        return {};
    return split(stored.toText());
}

bool DistractingSites::add(std::string_view typed)
{
    const std::string site = normalise(typed);
    if (site.empty())
        return false;
    std::vector<std::string> list = entries();
    if (std::find(list.begin(), list.end(), site) != list.end())
        return false;
    list.push_back(site);
    store(list);
    return true;
}

bool DistractingSites::remove(std::int64_t index)
{
    std::vector<std::string> list = entries();
    if (index < 0 || index >= static_cast<std::int64_t>(list.size()))
        return false;
    list.erase(list.begin() + index);
    store(list);
    return true;
}

void DistractingSites::store(const std::vector<std::string>& entries)
{
    m_op.setVal(kKey, runtime::Value(join(entries)));
}

} // namespace qw::app

/*
 * Keeps the distracting sites as one text value under a single key in the op's key/value store.
 * Each change first reads the stored list, edits it, writes it joined, then reads it back to
 * confirm. add and remove clear m_failure at the start, and read or store set it when they fail,
 * so failure() describes only the latest change. followRow maps a row the person saw to where that
 * entry stands now, so remove deletes the intended entry even when the list has changed since it
 * was shown.
 */
#include "app/screens/settings/DistractingSites.h"

#include <algorithm>

#include "app/day/Op.h"
#include "app/day/SaveFailure.h"
#include "app/day/SiteList.h"
#include "platform/foundation/Log.h"
#include "runtime/Value.h"

namespace qw::app {

namespace {

constexpr std::string_view kKey = "distracting_sites";

} // namespace

// Trace: before [a, b, a, c], after [a, x, b, a, c], row 2. The common head is 1 and the common
// tail is 3 (c, a, b), so row 2 falls in the tail and maps to 2 − 4 + 5 = 3, the same "a".
std::optional<std::size_t> DistractingSites::followRow(const std::vector<std::string>& before, const std::vector<std::string>& after,
    std::size_t row)
{
    if (row >= before.size())
        return std::nullopt;
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    if (row < head)
        return row;
    std::size_t tail = 0;
    // Both bounds leave the head out, so the tail never counts an entry the head already matched.
    while (tail < before.size() - head && tail < after.size() - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (row >= before.size() - tail)
        return row - before.size() + after.size();
    const auto same = [&](const std::string& entry) { return entry == before[row]; };
    const auto earlier = std::count_if(before.begin() + static_cast<std::ptrdiff_t>(head), before.begin() + static_cast<std::ptrdiff_t>(row), same);
    auto found = after.begin() + static_cast<std::ptrdiff_t>(head);
    const auto end = after.end() - static_cast<std::ptrdiff_t>(tail);
    // Example: before [x, y, z], after [z, y], row 1. There is no head or tail, no "y" comes
    // earlier, and the first "y" in after is index 1.
    for (std::ptrdiff_t skipped = 0;; ++skipped) {
        found = std::find_if(found, end, same);
        if (found == end)
            return std::nullopt;
        if (skipped == earlier)
            return static_cast<std::size_t>(found - after.begin());
        ++found;
    }
}

std::vector<std::string> DistractingSites::entries() const
{
    const runtime::Value stored = m_op.getVal(kKey);
    if (stored.isNil())
        return {};
    return SiteList::split(stored.toText());
}

DistractingSites::Addition DistractingSites::add(std::string_view typed)
{
    m_failure.clear();
    std::vector<std::string> sites;
    // Empty pieces are dropped. If nothing is left, the result is unchanged and the store is
    // neither read nor written.
    for (std::string& site : SiteList::split(typed)) {
        if (!site.empty())
            sites.push_back(std::move(site));
    }
    if (sites.empty())
        return {};
    std::vector<std::string> list;
    if (!read(list))
        return { Change::failed, {} };
    Addition addition;
    for (std::string& site : sites) {
        // The list grows as sites are added, so a site repeated within one typed text is added
        // once.
        if (std::find(list.begin(), list.end(), site) != list.end())
            continue;
        list.push_back(site);
        addition.sites.push_back(std::move(site));
    }
    if (addition.sites.empty())
        return {};
    addition.change = store(list);
    // On failure the sites are cleared, so sites is empty whenever nothing was stored.
    if (addition.change != Change::stored)
        addition.sites.clear();
    return addition;
}

DistractingSites::Change DistractingSites::remove(const std::vector<std::string>& shown, std::size_t row)
{
    m_failure.clear();
    std::vector<std::string> list;
    if (!read(list))
        return Change::failed;
    const auto index = followRow(shown, list, row);
    if (!index)
        return Change::unchanged;
    // When the shown entry no longer exists, the list is not written.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
    return store(list);
}

// Any exception from the read is logged and its reason kept, and false is returned instead of the
// exception escaping.
bool DistractingSites::read(std::vector<std::string>& list)
{
    try {
        list = entries();
        return true;
    } catch (const std::exception& failure) {
        platform::Log::write(std::string("The distracting sites could not be read: ") + failure.what());
        m_failure = saveFailureReason(&failure);
        return false;
    }
}

DistractingSites::Change DistractingSites::store(const std::vector<std::string>& entries)
{
    const std::string text = SiteList::join(entries);
    try {
        m_op.setVal(kKey, runtime::Value(text));
        // A save the store declined without an error leaves the old text: what is stored decides.
        const runtime::Value stored = m_op.getVal(kKey);
        if (stored.isText() && stored.asText() == text)
            return Change::stored;
        platform::Log::write("The distracting sites could not be stored: the store kept the old list");
        m_failure = saveFailureReason();
    } catch (const std::exception& failure) {
        platform::Log::write(std::string("The distracting sites could not be stored: ") + failure.what());
        m_failure = saveFailureReason(&failure);
    }
    return Change::failed;
}

} // namespace qw::app

/*
 * Keeps one process-wide intern table under a single mutex. A deque holds each name's text at a
 * stable address. A map keyed by views of that text gives ids in interning order, so an id doubles
 * as an index into the deque.
 */
#include "runtime/Symbol.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace qw::runtime {

namespace {

struct SymbolTable {
    std::mutex mutex;
    std::deque<std::string> names;
    std::unordered_map<std::string_view, std::uint32_t> ids;
};

SymbolTable& table()
{
    static SymbolTable* t = new SymbolTable; // Never destroyed: symbols outlive static destructors.
    return *t;
}

}

std::uint32_t Symbol::intern(std::string_view text)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.ids.find(text); it != t.ids.end())
        return it->second;
    auto id = static_cast<std::uint32_t>(t.names.size());
    // Appending to a deque never moves existing elements, so the string_view keys in ids stay
    // valid.
    const std::string& stored = t.names.emplace_back(text);
    t.ids.emplace(std::string_view(stored), id);
    return id;
}

const std::string& Symbol::name() const
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.names[id_];
}

}

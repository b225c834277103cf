/*
 * Keeps an object's instance variables as a list of name-value pairs searched in order. A missing
 * name reads as nil, and new names are checked against the `@name` form.
 */
#include "runtime/InstanceVariables.h"

#include <cctype>

#include "runtime/NameError.h"

namespace qw::runtime {

namespace {

// A name is "@", then a letter, underscore or byte of 0x80 or above, then any of those or digits.
// "@" alone and "@1x" fail.
bool validName(const std::string& name)
{
    if (name.size() < 2 || name[0] != '@')
        return false;
    auto c = static_cast<unsigned char>(name[1]);
    if (!(std::isalpha(c) || c == '_' || c >= 0x80))
        return false;
    for (std::size_t i = 2; i < name.size(); ++i) {
        auto d = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(d) || d == '_' || d >= 0x80))
            return false;
    }
    return true;
}

}

const Value& InstanceVariables::get(Symbol name) const
{
    // A static nil gives a reference that stays valid after the call for names never set.
    static const Value nil;
    for (auto& [n, v] : entries_) {
        if (n == name)
            return v;
    }
    return nil;
}

void InstanceVariables::set(Symbol name, Value v)
{
    for (auto& [n, value] : entries_) {
        if (n == name) {
            value = std::move(v);
            return;
        }
    }
    // Only new names are checked. Replacing an existing one skips the check, since it passed when
    // added.
    if (!validName(name.name()))
        throw NameError("'" + name.name() + "' is not allowed as an instance variable name", Value(name));
    entries_.emplace_back(name, std::move(v));
}

bool InstanceVariables::has(Symbol name) const
{
    for (auto& [n, v] : entries_) {
        if (n == name)
            return true;
    }
    return false;
}

}

/*
 * Short builders for symbols, dictionaries, lists and hash values used across the support tests.
 * Also holds key extraction and messageOf, which runs a callable and returns the message of an
 * exception of a chosen type.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/Value.h"

namespace qw::support::test {

using runtime::Dictionary;
using runtime::List;
using runtime::Value;

inline Value sym(const char* name) { return Value::symbol(name); }
inline Value dict(std::initializer_list<std::pair<Value, Value>> entries = {}) { return Value::dictionary(entries); }
inline Value list(std::initializer_list<Value> items = {}) { return Value::list(items); }
inline Value hashValue(std::shared_ptr<Dictionary> d) { return Value(std::move(d)); }

inline std::vector<Value> keysOf(const Value& hash) { return hash.asDictionary().keys(); }
inline std::vector<Value> keysOf(const Dictionary& hash) { return hash.keys(); }

// The message of the E that f raises, or "(nothing raised)".
template <typename E, typename F>
std::string messageOf(F f)
{
    // Only E is caught; exceptions of other types propagate to the caller.
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return "(nothing raised)";
}

} // namespace qw::support::test

#pragma once

#include <string>

#include "runtime/Call.h"
#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::runtime::test {

// The message of the error of type E that f raises, or "(nothing raised)".
template <typename E, typename F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return "(nothing raised)";
}

inline Runtime& rt() { return Runtime::instance(); }

inline MethodFunction answer(Value v)
{
    return [v](const Call&) { return v; };
}

// A block of the given arity that also receives the call's block.
inline Value blockWithBlock(Block::Function fn, int arity = -1) { return Value(std::make_shared<Block>(std::move(fn), arity)); }

}

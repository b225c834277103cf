#pragma once

#include <string>

#include "runtime/Symbol.h"
#include "runtime/TypeError.h"
#include "runtime/Value.h"

// What the frame helpers of views and of windows share: the axes' names and how an amount
// is read.
namespace qw::layout::frame_amounts {

inline const runtime::Symbol kWidth("width");
inline const runtime::Symbol kHeight("height");

// Whether the code is the symbol `name`.
inline bool is(const runtime::Value& code, const char* name) { return code.isSymbol() && code.asSymbol() == runtime::Symbol(name); }

// The amount as a number; TypeError "The <what> amount resolved to <value>, not a number".
inline double number(const runtime::Value& value, const char* what)
{
    if (!value.isNumber())
        throw runtime::TypeError(std::string("The ") + what + " amount resolved to " + value.inspect() + ", not a number");
    return value.asFloat();
}

} // namespace qw::layout::frame_amounts

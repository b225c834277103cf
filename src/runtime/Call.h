#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>

#include "runtime/Method.h"
#include "runtime/Value.h"

namespace qw::runtime {

// What a method receives: the receiver, the arguments, the block (nil when none) and
// the means to call the next method of the same name along the class chain.
class Call {
public:
    Call(const Value& self, Args args, const Value& block, const Method& method, Class& dispatchClass)
        : self(self), args(args), block(block), method_(method), class_(dispatchClass) { }

    const Value& self;
    Args args;
    const Value& block;

    Symbol name() const { return method_.name; }
    // The receiver as its C++ type (TypeError when it is not one).
    template <typename T>
    T& selfAs() const { return self.as<T>(); }
    // The argument at i; ArgumentError "wrong number of arguments" when not given.
    const Value& arg(std::size_t i) const;
    // ArgumentError "wrong number of arguments (given 3, expected 1..2)" (or "expected 1",
    // "expected 1+") unless the count of arguments is as expected.
    void expectArguments(std::size_t min, std::size_t max) const;
    void expectArguments(std::size_t exactly) const { expectArguments(exactly, exactly); }
    void expectAtLeast(std::size_t min) const { expectArguments(min, std::numeric_limits<std::size_t>::max()); }

    // The next method of this name along the receiver's class chain (`super`), with the
    // same arguments and block, or with others. NoMethodError when there is none.
    Value super() const { return super(args, block); }
    Value super(Args args, const Value& block = Value()) const;
    Value super(std::initializer_list<Value> args, const Value& block = Value()) const
    {
        return super(Args(args.begin(), args.size()), block);
    }

private:
    const Method& method_;
    Class& class_;
};

}

#pragma once

#include <functional>
#include <memory>

#include "runtime/Value.h"

namespace qw::runtime {

// A closure of the object model. A block with a fixed number of parameters (arity >= 0)
// takes its arguments as the language's blocks do: missing ones are nil, extra ones are
// dropped, and a single list argument is spread over two or more parameters. A block
// of arity -1 receives the arguments as given.
class Block : public std::enable_shared_from_this<Block> {
public:
    using Function = std::function<Value(Args args, const Value& block)>;

    Block(Function fn, int arity = -1) : fn_(std::move(fn)), arity_(arity) { }
    Block(std::function<Value(Args args)> fn, int arity = -1);

    Value call(Args args = {}, const Value& block = Value()) const;
    Value call(std::initializer_list<Value> args) const { return call(Args(args.begin(), args.size())); }
    // Runs the block with another self (`instance_exec`, `class_eval`, a `define_method`
    // body): self comes first, then the arguments, missing ones nil and extra ones dropped
    // for a fixed arity; a list self is never spread over the parameters.
    Value callWithSelf(const Value& self, Args args = {}, const Value& block = Value()) const;
    int arity() const { return arity_; }

private:
    Function fn_;
    int arity_;
};

}

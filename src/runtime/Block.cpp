/*
 * Adapts the arguments of a call to the block's arity before running its stored function, either
 * as given or with a self value put first. The constructor that takes a one-argument function
 * wraps it so that the block argument is ignored.
 */
#include "runtime/Block.h"

#include <vector>

#include "runtime/StackGuard.h"

namespace qw::runtime {

Block::Block(std::function<Value(Args args)> fn, int arity)
    : fn_([fn = std::move(fn)](Args args, const Value&) { return fn(args); })
    , arity_(arity)
{
}

Value Block::call(Args args, const Value& block) const
{
    DispatchGuard guard;
    if (arity_ < 0 || (static_cast<int>(args.size()) == arity_ && !(arity_ > 1 && args.size() == 1)))
        return fn_(args, block);
    Args given = args;
    if (arity_ > 1 && args.size() == 1 && args[0].isList()) {
        const auto& items = args[0].asList().items();
        given = Args(items.data(), items.size());
    }
    // Example: arity 2 given the single list [1, 2, 3] spreads to 1, 2, 3 and keeps 1, 2. Arity 3
    // given just 1 becomes 1, nil, nil after the resize.
    std::vector<Value> adapted(given.begin(), given.begin() + std::min<std::size_t>(given.size(), arity_));
    adapted.resize(arity_);
    return fn_(Args(adapted), block);
}

Value Block::callWithSelf(const Value& self, Args args, const Value& block) const
{
    DispatchGuard guard;
    std::vector<Value> all;
    all.reserve(args.size() + 1);
    all.push_back(self);
    all.insert(all.end(), args.begin(), args.end());
    if (arity_ >= 0)
        all.resize(arity_);
    return fn_(Args(all), block);
}

}

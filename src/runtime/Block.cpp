#include "runtime/Block.h"

#include <vector>

namespace qw::runtime {

Block::Block(std::function<Value(Args args)> fn, int arity)
    : fn_([fn = std::move(fn)](Args args, const Value&) { return fn(args); })
    , arity_(arity)
{
}

Value Block::call(Args args, const Value& block) const
{
    if (arity_ < 0 || (static_cast<int>(args.size()) == arity_ && !(arity_ > 1 && args.size() == 1)))
        return fn_(args, block);
    Args given = args;
    if (arity_ > 1 && args.size() == 1 && args[0].isList()) {
        const auto& items = args[0].asList().items();
        given = Args(items.data(), items.size());
    }
    std::vector<Value> adapted(given.begin(), given.begin() + std::min<std::size_t>(given.size(), arity_));
    adapted.resize(arity_);
    return fn_(Args(adapted), block);
}

}

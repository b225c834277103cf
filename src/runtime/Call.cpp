#include "runtime/Call.h"

#include <algorithm>

#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

namespace qw::runtime {

const Value& Call::arg(std::size_t i) const
{
    if (i >= args.size())
        expectAtLeast(i + 1);
    return args[i];
}

void Call::expectArguments(std::size_t min, std::size_t max) const
{
    auto n = args.size();
    if (n >= min && n <= max)
        return;
    std::string expected = std::to_string(min);
    if (max == std::numeric_limits<std::size_t>::max())
        expected += "+";
    else if (max != min)
        expected += ".." + std::to_string(max);
    throw ArgumentError("wrong number of arguments (given " + std::to_string(n) + ", expected " + expected + ")");
}

Value Call::super(Args superArgs, const Value& superBlock) const
{
    auto chain = class_.ancestors();
    auto it = std::find(chain.begin(), chain.end(), method_.owner);
    if (it != chain.end()) {
        for (++it; it != chain.end(); ++it) {
            if (const Method* m = (*it)->ownMethod(method_.name)) {
                Call next(self, superArgs, superBlock, *m, class_);
                return m->function(next);
            }
        }
    }
    throw NoMethodError("super: no superclass method `" + method_.name.name() + "' for " + Runtime::instance().describeReceiver(self),
        Value(method_.name));
}

}

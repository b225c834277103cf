/*
 * Checks argument counts for a method call and runs `super`, which resumes the lookup along the
 * dispatch class's ancestors just past the module that defined the running body.
 */
#include "runtime/Call.h"

#include <algorithm>

#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/StackGuard.h"

namespace qw::runtime {

const Value& Call::arg(std::size_t i) const
{
    // A missing index throws here, with the count expected as i + 1 or more, so the return only
    // runs for a valid i.
    if (i >= args.size())
        expectAtLeast(i + 1);
    return args[i];
}

void Call::expectArguments(std::size_t min, std::size_t max) const
{
    auto n = args.size();
    if (n >= min && n <= max)
        return;
    // Example: min 1, max 2 and three arguments give "given 3, expected 1..2". An unbounded max
    // gives "1+", and equal bounds give "1".
    std::string expected = std::to_string(min);
    if (max == std::numeric_limits<std::size_t>::max())
        expected += "+";
    else if (max != min)
        expected += ".." + std::to_string(max);
    throw ArgumentError("wrong number of arguments (given " + std::to_string(n) + ", expected " + expected + ")");
}

Value Call::super(Args superArgs, const Value& superBlock) const
{
    DispatchGuard guard;
    // An alias or a visibility copy goes on from where its body was defined, under the
    // body's own name.
    Symbol name = method_.bodyName;
    auto chain = class_.ancestors();
    // If the defining module is not in the chain, nothing is searched and NoMethodError follows.
    auto it = std::find(chain.begin(), chain.end(), method_.bodyOwner);
    if (it != chain.end()) {
        for (++it; it != chain.end(); ++it) {
            if (auto next = (*it)->ownEntry(name)) {
                // An `undef_method` marker above hides every method further up, so the search
                // stops instead of skipping it.
                if (next->undefined())
                    break;
                // The new Call keeps the same dispatch class, so a `super` inside the next method
                // continues along this chain.
                Call call(self, superArgs, superBlock, *next, class_);
                return next->function(call);
            }
        }
    }
    throw NoMethodError("super: no superclass method `" + name.name() + "' for " + Runtime::instance().describeReceiver(self),
        Value(name));
}

}

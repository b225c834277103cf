/*
 * Defines the Trellis::ConstraintsHelpers class below BaseLayout's class on first use, and narrows
 * the layout's current target to the ConstraintsTarget that a constraints block runs in.
 */
#include "lib/layout/ConstraintsHelpers.h"

#include "lib/layout/ConstraintsTarget.h"
#include "runtime/Runtime.h"

namespace qw::layout {

runtime::Class& ConstraintsHelpers::classObject()
{
    static runtime::Class& type
        = runtime::Runtime::instance().defineClass("Trellis::ConstraintsHelpers", &BaseLayout::classObject());
    return type;
}

ConstraintsHelpers::ConstraintsHelpers(runtime::Class& cls, Value options)
    : BaseLayout(cls, std::move(options))
{
}

ConstraintsTarget& ConstraintsHelpers::constraintTarget() { return target().as<ConstraintsTarget>(); }

} // namespace qw::layout

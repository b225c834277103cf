/*
 * Defines a private class-level `included` hook on the module that runs the given inclusion
 * function for a class that includes it; an including module is ignored.
 */
#include "lib/model/InclusionHook.h"

#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Module.h"

namespace qw::model {

void run_on_include(runtime::Module& module, void (*include_into)(runtime::Class&))
{
    module.defineClassMethod("included", [include_into](const runtime::Call& call) {
        call.expectArguments(1);
        if (auto* base = dynamic_cast<runtime::Class*>(call.args[0].objectPointer().get()))
            include_into(*base);
        return runtime::Value();
    }, runtime::Visibility::Private);
}

} // namespace qw::model

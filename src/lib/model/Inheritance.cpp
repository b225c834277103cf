/*
 * Makes including ModelLayer::Inheritance turn the class into a single-table base: the library is
 * registered, the module's features are appended, then the model data is marked as base.
 */
#include "lib/model/Inheritance.h"

#include "lib/model/Registration.h"
#include "lib/model/InclusionHook.h"
#include "lib/model/ModelClass.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::model {

void Inheritance::include_into(runtime::Class& base)
{
    registerLibrary();
    runtime::Runtime::instance().moduleNamed("ModelLayer::Inheritance").appendFeatures(base);
    ModelClass::of(base).make_inheritance_base();
}

void Inheritance::register_module()
{
    run_on_include(runtime::Runtime::instance().defineModule("ModelLayer::Inheritance"), include_into);
}

} // namespace qw::model

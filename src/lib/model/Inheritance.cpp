#include "lib/model/Inheritance.h"

#include "lib/model/Registration.h"
#include "lib/model/ModelClass.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::model {

void Inheritance::include_into(runtime::Class& base)
{
    registerLibrary();
    base.include(runtime::Runtime::instance().defineModule("ModelLayer::Inheritance"));
    ModelClass::of(base).make_inheritance_base();
}

} // namespace qw::model

/*
 * Raises the model layer's error classes through the runtime: each raise looks its class up by
 * qualified name, after making sure the library registration that defines those classes has run.
 */
#include "lib/model/ModelErrors.h"

#include "lib/model/Registration.h"
#include "runtime/Runtime.h"

namespace qw::model {

runtime::Class& ModelErrors::error_class(const std::string& qualified_name)
{
    // Registration runs its body only once, so calling it on every raise is cheap and the class
    // exists even when nothing else touched the model layer first.
    registerLibrary();
    return runtime::Runtime::instance().classNamed(qualified_name);
}

void ModelErrors::raise_adapter_not_found()
{
    runtime::Runtime::instance().raise(error_class("ModelLayer::AdapterNotFoundError"),
        "You must specify a persistence adapter.");
}

void ModelErrors::raise_record_not_saved()
{
    runtime::Runtime::instance().raise(error_class("ModelLayer::RecordNotSaved"), "ModelLayer::RecordNotSaved");
}

void ModelErrors::raise_specification(std::string message)
{
    runtime::Runtime::instance().raise(error_class("ModelLayer::Validatable::ValidationSpecificationError"),
        std::move(message));
}

void ModelErrors::raise_record_invalid()
{
    runtime::Runtime::instance().raise(error_class("ModelLayer::Validatable::RecordInvalid"), "failed validation");
}

} // namespace qw::model

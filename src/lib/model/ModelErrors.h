#pragma once

#include <string>

namespace qw::runtime {
class Class;
}

namespace qw::model {

// The error classes of the model layer in the object model, raised as the C++ type of
// their nearest built-in ancestor: ModelLayer::AdapterNotFoundError,
// ModelLayer::RecordNotSaved, ModelLayer::PersistFileError and
// ModelLayer::RelationIsNilError under Exception; ModelLayer::Validatable::
// ValidationSpecificationError and ModelLayer::Validatable::RecordInvalid under
// RuntimeError.
class ModelErrors {
public:
    static runtime::Class& error_class(const std::string& qualified_name);

    [[noreturn]] static void raise_adapter_not_found();
    [[noreturn]] static void raise_record_not_saved();
    [[noreturn]] static void raise_specification(std::string message);
    [[noreturn]] static void raise_record_invalid();
};

} // namespace qw::model

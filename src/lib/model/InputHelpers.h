#pragma once

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

// Binding a form screen's text fields to a record (ModelLayer::InputHelpers): the
// controller class declares the record's attributes it edits with `field`, in order; the
// field at position n has the view tag n + 1; `bind` copies the text of each tagged text
// field or text view inside the controller's `view` into the record through the
// attribute's writer. The phone toolkit's keyboard handling is not part of it here.
class InputHelpers {
public:
    // What including ModelLayer::InputHelpers into a class does (its `included` hook
    // calls this): the mixin, the class's own empty binding list and the class-level
    // `field` and `binding_data`.
    static void include_into(runtime::Class& controller_class);

    // Appends a binding; the label is the option `label`, else the name humanized.
    static runtime::Value field(runtime::Class& controller_class, const runtime::Value& name,
        const runtime::Value& options = runtime::Value());
    // The bindings of the controller's class (the nearest class that included the mixin).
    static runtime::Value bindings(const runtime::Value& controller);
    // ModelLayer::InputHelpers::ModelNotSetError "You must set the model before binding
    // it." without a model; NoMethodError when the model has no writer for a field.
    static void bind(const runtime::Value& controller);

    static void register_module();
};

} // namespace qw::model

#pragma once

#include <string>

#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout {

// A constraint's attribute that is neither a name of the vocabulary nor a platform number:
// "Unsupported attribute " and the value's inspect text. Like the layout library's other
// errors it derives from Exception itself, so a handler for standard errors lets it pass.
class InvalidAttributeError : public runtime::Exception {
public:
    explicit InvalidAttributeError(std::string message) : Exception(classObject(), std::move(message)) { }

    static runtime::Class& classObject()
    {
        static runtime::Class& type = []() -> runtime::Class& {
            auto& rt = runtime::Runtime::instance();
            rt.defineModule("Trellis");
            return rt.defineClass("Trellis::InvalidAttributeError", &runtime::Exception::classObject());
        }();
        return type;
    }
};

} // namespace qw::layout

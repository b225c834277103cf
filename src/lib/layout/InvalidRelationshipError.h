#pragma once

#include <string>

#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout {

// A constraint's relationship that is neither a name of the vocabulary nor a platform number
// ("Unsupported relationship " and the value's inspect text), or a comparison after `is`
// that contradicts the relationship already chosen. Like the layout library's other
// errors it derives from Exception itself, so a handler for standard errors lets it pass.
class InvalidRelationshipError : public runtime::Exception {
public:
    explicit InvalidRelationshipError(std::string message) : Exception(classObject(), std::move(message)) { }

    static runtime::Class& classObject()
    {
        static runtime::Class& type = []() -> runtime::Class& {
            auto& rt = runtime::Runtime::instance();
            rt.defineModule("Trellis");
            return rt.defineClass("Trellis::InvalidRelationshipError", &runtime::Exception::classObject());
        }();
        return type;
    }
};

} // namespace qw::layout

#pragma once

#include <string>

#include "runtime/Exception.h"

namespace qw::conveniences {

// A key that a checked lookup could not find; the message is the key's inspect text.
// It derives from Exception itself, so a handler for standard errors lets it through.
class GarnishNotFoundException : public runtime::Exception {
public:
    explicit GarnishNotFoundException(std::string message) : Exception(classObject(), std::move(message)) { }

    static runtime::Class& classObject();
};

} // namespace qw::conveniences

#pragma once

#include <string>

#include "runtime/StandardError.h"

namespace qw::conveniences {

// A JSON text that cannot be read (Cushion::JSON::ParserError); the message is the
// reader's description of what is wrong.
class JsonParserError : public runtime::StandardError {
public:
    explicit JsonParserError(std::string message) : StandardError(classObject(), std::move(message)) { }

    static runtime::Class& classObject();
};

} // namespace qw::conveniences

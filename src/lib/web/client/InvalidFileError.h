#pragma once

#include <string>

#include "runtime/StandardError.h"

namespace qw::web::client {

// InvalidFileError: raised by request construction when a file part of a multipart
// body has no data.
class InvalidFileError : public runtime::StandardError {
public:
    explicit InvalidFileError(std::string message) : StandardError(classObject(), std::move(message)) { }

    static runtime::Class& classObject();
};

} // namespace qw::web::client

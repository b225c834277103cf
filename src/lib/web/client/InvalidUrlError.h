#pragma once

#include <string>

#include "runtime/StandardError.h"

namespace qw::web::client {

// InvalidURLError: raised by request construction when the URL text gives no URL that
// can be requested (http or https, with a host).
class InvalidUrlError : public runtime::StandardError {
public:
    explicit InvalidUrlError(std::string message) : StandardError(classObject(), std::move(message)) { }

    static runtime::Class& classObject();
};

} // namespace qw::web::client

#pragma once

namespace qw::web {

// The framework's response class: it has no fields and its constructor does nothing.
// Handlers answer HandlerResult values instead.
class Response {
public:
    Response() = default;
};

} // namespace qw::web

#pragma once

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace qw::web {

// What a route handler answers: nothing (answered 500), a text (an HTML page unless the
// route says otherwise) or a JSON value (a JSON reply unless the route says otherwise).
using HandlerResult = std::variant<std::monostate, std::string, nlohmann::ordered_json>;

} // namespace qw::web

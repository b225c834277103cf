#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/web/HandlerResult.h"
#include "lib/web/ResponseType.h"

namespace qw::web {

class Request;

// One declared route: its handler (none answers the not-found page), the layout that
// wraps its HTML and the response type that overrides the one read from the result.
struct Route {
    using Handler = std::function<HandlerResult(const Request&)>;

    Handler handler;
    std::optional<std::string> layout;
    std::optional<ResponseType> response_type;
};

// Options of a route declaration.
struct RouteOptions {
    std::optional<std::string> layout = std::nullopt;
    std::optional<ResponseType> response_type = std::nullopt;
};

} // namespace qw::web

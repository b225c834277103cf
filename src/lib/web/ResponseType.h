#pragma once

namespace qw::web {

// How a route's result goes out: as an HTML page or as a JSON object.
enum class ResponseType { html, json };

} // namespace qw::web

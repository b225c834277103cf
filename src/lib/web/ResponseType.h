#pragma once

namespace qw::web {

// How a route's result goes out: as an HTML page or as a JSON object. `unknown` stands
// for a type a route declared that the server cannot write: its requests get 500.
enum class ResponseType { html, json, unknown };

} // namespace qw::web

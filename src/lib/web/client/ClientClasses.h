#pragma once

namespace qw::web::client {

// Registers the HTTP client by name: Cushion::HTTP with its verb functions, Query,
// Response and Patch (with Patch::JSON and Patch::NetworkIndicator), NSURLConnection,
// and the top-level InvalidURLError and InvalidFileError.
void registerClientClasses();

} // namespace qw::web::client

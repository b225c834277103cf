#pragma once

namespace qw::web {

// The web library's registration with the object model (after the model's): the HTTP
// client's classes and modules by name. Runs the registrations it builds on first, and
// its own body once.
void registerLibrary();

} // namespace qw::web

#pragma once

namespace qw::model {

// The model layer's registration: the ModelLayer modules with the record operations by
// name, the error classes, and the registrations it builds on. Runs its body once.
void registerLibrary();

} // namespace qw::model

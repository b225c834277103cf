#pragma once

namespace qw::layout {

// Registers the constraint builder's names (part of the layout library's registration,
// after the platform's): the constraint classes with their vocabulary tables and
// operations, and the constraints target.
void registerConstraintBuilder();

} // namespace qw::layout

#pragma once

namespace qw::model {

// The model layer's operations on the built-in types, registered after the support
// library's so that these are the ones in force: Array#empty?, Hash#empty?,
// Array#has_hash_key?, Array#has_hash_value?, Hash#except, Module#deep_const_get, and the
// classes Ansi and Debug by name.
void register_core_extensions();

} // namespace qw::model

#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// Registers by name the hash operations of the core extensions: subsets and merges, key
// transforms, the conversion to an indifferent hash, and the class
// CoreExt::HashWithIndifferentAccess's own operations.
void registerHashOperations(runtime::Runtime& runtime);

} // namespace qw::support

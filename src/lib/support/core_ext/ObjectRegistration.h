#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// Registers by name the operations every object gains (nil-safe calls, emptiness, deep
// copies, duck types, inclusion, instance variables) with their own forms for nil,
// booleans, numbers, symbols, texts, lists and hashes; and the readers of lists, hashes
// and texts that these operations ask for by name (`empty?`, `include?`, `length`…).
void registerObjectOperations(runtime::Runtime& runtime);

} // namespace qw::support

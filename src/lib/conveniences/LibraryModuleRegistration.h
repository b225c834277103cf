#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::conveniences {

// The two convenience libraries' modules by name: Cushion's settings, version, module
// functions and device facts, the text operations of Cushion::String (mixed into the
// texts and symbols), and Garnish's warning log and table lookup.
void registerCushion(runtime::Runtime& rt);
void registerCushionString(runtime::Runtime& rt);
void registerGarnish(runtime::Runtime& rt);

} // namespace qw::conveniences

#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::conveniences {

// Registers Cushion::KVO, the includable module whose observe, unobserve and
// unobserve_all let an object watch key paths of other objects (or of itself) with
// blocks: it registers itself once per watched object and key path with the platform,
// keeps the blocks in its @targets table and runs them with the old and the new value
// (and the indexes, for a change of an ordered collection) on every change.
void registerKeyValueObserving(runtime::Runtime& runtime);

} // namespace qw::conveniences

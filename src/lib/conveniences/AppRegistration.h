#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::conveniences {

// Registers Cushion::App's module functions (also private instance operations of an
// including class) and NSTimer, which run_after answers. Part of the library's
// registration.
void registerApp(runtime::Runtime& runtime);
// Registers Cushion::Persistence (also named Persistence unless the program named it
// first) with its module functions over the shared store.
void registerPersistence(runtime::Runtime& runtime);

} // namespace qw::conveniences

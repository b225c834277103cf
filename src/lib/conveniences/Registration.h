#pragma once

namespace qw::conveniences {

// Registers the library's names in the object model (after the support library's), once:
// the modules Cushion (with SETTINGS, VERSION and the short name CU), Cushion::JSON with
// its ParserError, and Garnish with its Version and GarnishNotFoundException.
void registerLibrary();

} // namespace qw::conveniences

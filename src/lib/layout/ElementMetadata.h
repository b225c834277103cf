#pragma once

#include "runtime/Value.h"

namespace qw::layout {

// The dictionary that the layout engine keeps for any object it works on: the element's
// layout delegate under `delegate`, every id the element was given under `trellis_ids`,
// and the re-entry marks "trellis_is_calling_NAME" of the guarded operations.
//
// The dictionaries live in a side table keyed by object identity, so platform objects
// carry one without a field of their own. An entry goes with its object: a dead object's
// entry is never answered for a new object at the same address, and dead entries are
// swept as the table grows.
class ElementMetadata {
public:
    // The object's dictionary, made empty on first use and the same one afterwards.
    // ArgumentError for a value that is not an object (nil included).
    static runtime::Value of(const runtime::Value& element);
    // Appends an id to the object's id list (made on first use).
    static void appendId(const runtime::Value& element, const runtime::Value& id);
    // The last id given to the object, or nil; asking makes no list.
    static runtime::Value idOf(const runtime::Value& element);
    // The number of live entries, for tests.
    static std::size_t liveEntries();
};

} // namespace qw::layout

#pragma once

#include "runtime/Class.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// CoreExt::DescendantsTracker: records, for every class that extends it, the subclasses
// made below it, in one process-wide table (the module's class variable
// @@direct_descendants: class => list of direct subclasses in order of creation).
class DescendantsTracker {
public:
    static runtime::Module& module();
    // The stored list itself (live), or a new empty list when the class has no entry.
    static runtime::Value direct_descendants(runtime::Class& c);
    // Direct subclasses first, then each one's descendants in turn.
    static runtime::Value descendants(runtime::Class& c);
    static void clear();
    // Appends the subclass to the class's list, making the list when missing.
    static runtime::Value store_inherited(runtime::Class& c, runtime::Class& subclass);

    static void register_module(runtime::Runtime& runtime);

private:
    static runtime::Dictionary& registry();
    static void accumulate_descendants(runtime::Class& c, runtime::List& list);
};

} // namespace qw::support

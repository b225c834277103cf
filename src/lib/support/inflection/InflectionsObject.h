#pragma once

#include "lib/support/inflection/Inflections.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::support {

// The process's inflection rule store in the object model
// (CoreExt::Inflector::Inflections), reached by name through
// `CoreExt::Inflector.inflections` and `CoreExt::Inflector::Inflections.instance`. Rules
// cross as [pattern, replacement] lists, a pattern being a Regexp or a text.
class InflectionsObject final : public runtime::Object {
public:
    explicit InflectionsObject(Inflections& store);

    Inflections& store() const { return *store_; }

    // The object of the process-wide store: the same object for as long as anyone holds it.
    static runtime::Value instance();

    // Defines the class and its operations; part of the library's registration.
    static void register_class();

private:
    Inflections* store_;
};

} // namespace qw::support

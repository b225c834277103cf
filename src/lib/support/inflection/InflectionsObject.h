#pragma once

#include <memory>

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

    // Makes this object's store a copy of the original's: new rule, word and acronym
    // lists holding the same entries. The process-wide store is not changed.
    void initialize_dup(const InflectionsObject& original);
    // A duplicate has a store of its own, copied from this one.
    std::shared_ptr<runtime::Object> duplicate() const override;

    // The object of the process-wide store: the same object for as long as anyone holds it.
    static runtime::Value instance();

    // Defines the class and its operations; part of the library's registration.
    static void register_class();

private:
    Inflections* store_;
    // The store of a duplicate, which it owns.
    std::shared_ptr<Inflections> own_;
};

} // namespace qw::support

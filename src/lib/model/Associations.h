#pragma once

namespace qw::model {

// The record mixin's association operations (set_belongs_to_attr, push_has_many_attr,
// set_has_one_attr, the polymorphic pair ...) and the in-memory adapter's association
// readers; registered by name on ModelLayer::Model and ModelLayer::ArrayModelAdapter.
// The SQL adapter replaces the readers and the relation operations (SQLAssociations).
class Associations {
public:
    static void register_operations();
};

} // namespace qw::model

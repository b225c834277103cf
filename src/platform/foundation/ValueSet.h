#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/Object.h"

namespace qw::platform {

// A small immutable set of values, an object of the class NSSet: equal elements (by the
// dictionary keys' `eql?`) once each, in the order first seen.
class ValueSet final : public runtime::Object {
public:
    explicit ValueSet(const std::vector<runtime::Value>& elements);
    static std::shared_ptr<ValueSet> make(const std::vector<runtime::Value>& elements);

    std::size_t count() const { return elements_.size(); }
    const std::vector<runtime::Value>& all_objects() const { return elements_; }
    bool contains(const runtime::Value& v) const;

private:
    std::vector<runtime::Value> elements_;
};

} // namespace qw::platform

#pragma once

#include "lib/layout/CompoundConstraint.h"

namespace qw::layout {

// Two position attributes together (the centre or a corner), given as a pair such as
// [:left, :top]. Setting the constant makes it relative to the superview when it has no
// second item. Pairs are read with the keys `x` and `y`; `plus` and `minus` also take
// directions: `right` and `up` count like `x` and `y`, `left` and `down` the other way.
class PointConstraint : public CompoundConstraint {
public:
    static std::shared_ptr<PointConstraint> make(Value target, Value attributes,
                                                 Value relationship = Value::symbol("equal"));
    PointConstraint(runtime::Class& cls, Value target, Value attributes, Value relationship);

    static runtime::Class& classObject();

    void setConstant(Value constant) override;
    const PlatformConstraints& resolveAll(const Value& layout, const std::shared_ptr<platform::View>& view) override;
};

} // namespace qw::layout

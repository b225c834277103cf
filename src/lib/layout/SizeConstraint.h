#pragma once

#include "lib/layout/CompoundConstraint.h"

namespace qw::layout {

// Width and height together. Its attributes are fixed: assigning either raises the
// error of an operation the object does not have. Pairs are read from lists, numbers
// and dictionaries with the keys `w` or `width` and `h` or `height` (the short key wins).
class SizeConstraint : public CompoundConstraint {
public:
    static std::shared_ptr<SizeConstraint> make(Value target, Value attribute = Value(),
                                                Value relationship = Value::symbol("equal"));
    SizeConstraint(runtime::Class& cls, Value target, Value attribute, Value relationship);

    static runtime::Class& classObject();

    void initialize(Value target, Value attribute, Value relationship) override;
    void setAttribute(Value attribute) override;
    void setAttribute2(Value attribute) override;
    const PlatformConstraints& resolveAll(const Value& layout, const std::shared_ptr<platform::View>& view) override;
};

} // namespace qw::layout

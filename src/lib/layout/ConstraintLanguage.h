#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/layout/Constraint.h"
#include "runtime/Value.h"

namespace qw::layout {

class ConstraintsTarget;

// The vocabulary of constraints blocks: `top`, `left`, `width`, `size`, `top_left` … with
// their at-least (`min_`) and at-most (`max_`) forms and short aliases, and the relative
// placements `above`, `below`, `before` and `after`. Each operation makes one constraint
// for the block's view, gives it its value, adds it to the block's target and answers it.
class ConstraintLanguage {
public:
    enum class Kind {
        Single,     // one attribute: a Constraint
        Size,       // width and height: a SizeConstraint
        Point,      // two positions: a PointConstraint
        Placement,  // against the opposite edge of another item
    };
    struct Operation {
        std::string name;
        Kind kind;
        // The attribute (a symbol, or a pair of symbols for a point); for a placement,
        // the constrained view's edge.
        Value attribute;
        // The relationship fixed by a `min_`/`max_` form, or nil.
        Value relationship;
        // A placement's edge of the other item, and the name its error message uses.
        Value otherAttribute;
        std::string placementName;
    };

    // Every operation by name, aliases included.
    static const std::vector<Operation>& operations();
    static const Operation* find(std::string_view name);

    // Performs an operation with the arguments of style code: (value, relationship) for a
    // base form, (value) for `min_`/`max_` forms, (item) for a placement. ArgumentError
    // for a wrong number of arguments.
    static std::shared_ptr<Constraint> perform(ConstraintsTarget& target, const Operation& operation,
                                               runtime::Args args);

    // The builder behind every family member.
    static std::shared_ptr<Constraint> target_constraint(ConstraintsTarget& target, Kind kind, const Value& attribute,
                                                         const Value& relationship, const Value& value = Value());
    static std::shared_ptr<Constraint> placement(ConstraintsTarget& target, const Operation& operation,
                                                 const Value& item);
};

} // namespace qw::layout

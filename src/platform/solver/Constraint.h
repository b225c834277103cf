#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/solver/Expression.h"
#include "platform/solver/Strength.h"

namespace qw::solver {

enum class Relation {
    less_or_equal,
    equal,
    greater_or_equal,
};

// A linear relation "expression <relation> 0" with a strength. A constraint is a shared
// handle: copies are the same constraint to a solver, and two constraints made separately
// are different even when they read alike.
class Constraint {
public:
    // The expression is stored reduced: each variable once, no zero coefficients.
    Constraint(const Expression& expression, Relation relation, Strength strength = strength::required);

    // A new constraint with the other's relation and a different strength.
    Constraint(const Constraint& other, Strength strength);

    const Expression& expression() const { return m_data->expression; }
    Relation relation() const { return m_data->relation; }
    Strength strength() const { return m_data->strength; }

    bool same_as(const Constraint& other) const { return m_data == other.m_data; }

    // A readable form such as "left + width == 320 | required", for logs.
    std::string to_string() const;

    struct Hash {
        std::size_t operator()(const Constraint& constraint) const
        {
            return std::hash<const void*>()(constraint.m_data.get());
        }
    };
    struct Same {
        bool operator()(const Constraint& a, const Constraint& b) const { return a.same_as(b); }
    };

private:
    struct Data {
        Expression expression;
        Relation relation;
        Strength strength;
    };

    std::shared_ptr<const Data> m_data;
};

} // namespace qw::solver

#pragma once

#include <utility>

#include "platform/solver/Constraint.h"

// The arithmetic that writes constraints as they read:
//
//     solver.add_constraint(left + width == right);
//     solver.add_constraint((width >= 2 * height) | strength::strong);
//     solver.add_constraint((center == (left + right) / 2) | 750);
//
// Variables, terms, expressions and numbers combine into expressions; ==, <= and >= make
// required constraints, and "| strength" (a Strength or a priority from 1 to 1000) gives a
// constraint its strength. "|" binds more loosely than the relations, so the parentheses
// around the relation change nothing, but GCC warns about a comparison as an operand of
// "|" without them.

namespace qw::solver {

// Scaling.

inline Term operator*(const Variable& variable, double factor) { return Term(variable, factor); }
inline Term operator*(double factor, const Variable& variable) { return Term(variable, factor); }
inline Term operator/(const Variable& variable, double divisor) { return Term(variable, 1.0 / divisor); }
inline Term operator-(const Variable& variable) { return Term(variable, -1.0); }

inline Term operator*(const Term& term, double factor) { return Term(term.variable(), term.coefficient() * factor); }
inline Term operator*(double factor, const Term& term) { return term * factor; }
inline Term operator/(const Term& term, double divisor) { return term * (1.0 / divisor); }
inline Term operator-(const Term& term) { return term * -1.0; }

inline Expression operator*(const Expression& expression, double factor)
{
    std::vector<Term> terms;
    terms.reserve(expression.terms().size());
    for (const Term& term : expression.terms())
        terms.push_back(term * factor);
    return Expression(std::move(terms), expression.constant() * factor);
}
inline Expression operator*(double factor, const Expression& expression) { return expression * factor; }
inline Expression operator/(const Expression& expression, double divisor) { return expression * (1.0 / divisor); }
inline Expression operator-(const Expression& expression) { return expression * -1.0; }

// Sums: any mix of variables, terms, expressions and numbers.

inline Expression operator+(const Expression& a, const Expression& b)
{
    std::vector<Term> terms;
    terms.reserve(a.terms().size() + b.terms().size());
    terms.insert(terms.end(), a.terms().begin(), a.terms().end());
    terms.insert(terms.end(), b.terms().begin(), b.terms().end());
    return Expression(std::move(terms), a.constant() + b.constant());
}
inline Expression operator-(const Expression& a, const Expression& b) { return a + -b; }

// Relations: "a == b" is the constraint "a - b == 0".

inline Constraint operator==(const Expression& a, const Expression& b) { return Constraint(a - b, Relation::equal); }
inline Constraint operator<=(const Expression& a, const Expression& b) { return Constraint(a - b, Relation::less_or_equal); }
inline Constraint operator>=(const Expression& a, const Expression& b) { return Constraint(a - b, Relation::greater_or_equal); }

// Strengths.

inline Constraint operator|(const Constraint& constraint, Strength strength) { return Constraint(constraint, strength); }
inline Constraint operator|(const Constraint& constraint, double priority) { return Constraint(constraint, Strength::from_priority(priority)); }

} // namespace qw::solver

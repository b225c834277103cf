/*
 * Builds a constraint's shared data and prints a constraint as its terms, relation, constant and
 * strength.
 */
#include "platform/solver/Constraint.h"

namespace qw::solver {

Constraint::Constraint(const Expression& expression, Relation relation, Strength strength)
    : m_data(std::make_shared<const Data>(Data { expression.reduced(), relation, strength }))
{
}

// The other's expression is already reduced, so it is copied as is; the new Data makes this a
// different constraint to a solver from other.
Constraint::Constraint(const Constraint& other, Strength strength)
    : m_data(std::make_shared<const Data>(Data { other.expression(), other.relation(), strength }))
{
}

std::string Constraint::to_string() const
{
    const Expression& expression = m_data->expression;
    // A constraint with no terms prints its left side as 0.
    std::string left = expression.terms().empty() ? std::string("0") : Expression(expression.terms()).to_string();
    // The constant moves to the right side with its sign flipped, so "left + width - 320" prints
    // as "left + width == 320"; a zero constant is kept at 0.0 so it does not print as "-0".
    std::string right = Expression(expression.constant() == 0.0 ? 0.0 : -expression.constant()).to_string();
    const char* relation = m_data->relation == Relation::equal ? " == "
        : m_data->relation == Relation::less_or_equal            ? " <= "
                                                                 : " >= ";
    return left + relation + right + " | " + m_data->strength.to_string();
}

} // namespace qw::solver

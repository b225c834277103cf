/*
 * Builds the message for a rejected required constraint from its readable form followed by those
 * it conflicts with.
 */
#include "platform/solver/UnsatisfiableConstraint.h"

namespace qw::solver {

namespace {

std::string message(const Constraint& constraint, const std::vector<Constraint>& conflicting)
{
    std::string text = "unsatisfiable constraint: " + constraint.to_string();
    if (conflicting.empty())
        return text;
    text += "; it conflicts with: ";
    // Entries are joined by "; ", so conflicts A and B give "...; it conflicts with: A; B".
    for (std::size_t i = 0; i < conflicting.size(); ++i)
        text += (i ? "; " : "") + conflicting[i].to_string();
    return text;
}

} // namespace

// message reads both arguments before they are moved into the members.
UnsatisfiableConstraint::UnsatisfiableConstraint(Constraint constraint, std::vector<Constraint> conflicting)
    : SolverError(message(constraint, conflicting))
    , m_constraint(std::move(constraint))
    , m_conflicting(std::move(conflicting))
{
}

} // namespace qw::solver

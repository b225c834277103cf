/*
 * Forwards every Solver call to a SolverImpl held by unique pointer, so the header needs only its
 * forward declaration; moving a Solver moves that pointer.
 */
#include "platform/solver/Solver.h"

#include "platform/solver/detail/SolverImpl.h"

namespace qw::solver {

Solver::Solver()
    : m_impl(std::make_unique<detail::SolverImpl>())
{
}

// The destructor and moves are defaulted here, where SolverImpl is complete, as unique_ptr needs
// to delete it.
Solver::~Solver() = default;
// After a move the source holds no impl, so only destruction or assignment may follow on it.
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

void Solver::add_constraint(const Constraint& constraint)
{
    // The optional holds an error only for an unsatisfiable constraint; throwing a copy of it
    // turns try_add_constraint's answer into this method's exception.
    if (auto error = m_impl->try_add_constraint(constraint))
        throw *error;
}

std::optional<UnsatisfiableConstraint> Solver::try_add_constraint(const Constraint& constraint)
{
    return m_impl->try_add_constraint(constraint);
}

void Solver::remove_constraint(const Constraint& constraint) { m_impl->remove_constraint(constraint); }
bool Solver::has_constraint(const Constraint& constraint) const { return m_impl->has_constraint(constraint); }
void Solver::add_edit_variable(const Variable& variable, Strength strength) { m_impl->add_edit_variable(variable, strength); }
void Solver::remove_edit_variable(const Variable& variable) { m_impl->remove_edit_variable(variable); }
bool Solver::has_edit_variable(const Variable& variable) const { return m_impl->has_edit_variable(variable); }
void Solver::suggest_value(const Variable& variable, double value) { m_impl->suggest_value(variable, value); }
void Solver::update_variables() { m_impl->update_variables(); }
void Solver::reset() { m_impl->reset(); }

} // namespace qw::solver

/*
 * Runs a randomised check of the solver's incremental updates. For each of 30 seeds it bounds six
 * variables and applies 60 random steps: adding a random or restated constraint, removing one,
 * toggling an edit variable, or suggesting a value. After each step it checks that every required
 * constraint holds, and it compares the weighted error at each priority with a fresh solver given
 * the same constraints, edits written as equalities. Each rejection must name constraints that by
 * themselves already exclude the rejected one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "platform/solver/Solver.h"

using namespace qw::solver;

namespace {

double violation(const Constraint& constraint)
{
    // This is the expression evaluated at the variables' current values, read against zero. For
    // example, x <= 10 is held as x - 10 <= 0, so with x at 12 the value is 2 and so is the
    // violation.
    double value = constraint.expression().value();
    switch (constraint.relation()) {
    case Relation::equal:
        return std::fabs(value);
    case Relation::less_or_equal:
        return std::max(0.0, value);
    case Relation::greater_or_equal:
        return std::max(0.0, -value);
    }
    // Reached only for a value outside the three relations.
    return 0.0;
}

// The weighted error of the preferences at each priority.
std::map<double, double> errors(const std::vector<Constraint>& constraints)
{
    std::map<double, double> sums;
    // Required constraints are skipped. Each preference adds weight times violation to the sum for
    // its priority.
    for (const Constraint& constraint : constraints) {
        if (!constraint.strength().is_required())
            sums[constraint.strength().priority()] += constraint.strength().weight() * violation(constraint);
    }
    return sums;
}

class RandomSystem {
public:
    explicit RandomSystem(unsigned seed)
        : m_random(seed)
    {
        for (int i = 0; i < 6; ++i)
            m_variables.emplace_back("v" + std::to_string(i));
    }

    Constraint random_constraint()
    {
        const Variable& a = pick_variable();
        const Variable& b = pick_variable();
        // An integer in -40..140 held as a double, so the divisions below do not round.
        double constant = std::uniform_int_distribution<int>(-40, 140)(m_random);
        Expression expression;
        // pick_variable can return the same variable twice, so a - b may cancel and leave a
        // constraint on constants alone.
        switch (std::uniform_int_distribution<int>(0, 3)(m_random)) {
        case 0:
            expression = a - constant;
            break;
        case 1:
            expression = a - b - constant / 4;
            break;
        case 2:
            expression = a + b - 2 * constant;
            break;
        default:
            expression = 2 * a - b - constant / 2;
            break;
        }
        // Relies on the underlying values 0, 1 and 2 of Relation covering the three relations.
        Relation relation = static_cast<Relation>(std::uniform_int_distribution<int>(0, 2)(m_random));
        Constraint constraint(expression, relation, random_strength(true));
        return constraint;
    }

    Strength random_strength(bool allow_required)
    {
        static const double priorities[] = { 999, 750, 500, 250, 1 };
        // When required is allowed, two rolls in five give required. Otherwise the strength takes
        // one of five priorities and a weight of 1 to 3.
        if (allow_required && roll(5) < 2)
            return strength::required;
        double priority = priorities[roll(5)];
        double weight = std::uniform_int_distribution<int>(1, 3)(m_random);
        return Strength(priority, weight);
    }

    const Variable& pick_variable() { return m_variables[std::uniform_int_distribution<std::size_t>(0, m_variables.size() - 1)(m_random)]; }
    int roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(m_random); }
    const std::vector<Variable>& variables() const { return m_variables; }

private:
    std::mt19937 m_random;
    std::vector<Variable> m_variables;
};

struct Edit {
    Variable variable;
    Strength strength;
    // The value last suggested for the variable, or the variable's value when the edit was added.
    double value;
};

} // namespace

// Random changes applied incrementally must reach the same optimum as solving the same
// constraints from scratch, keep every required constraint, and reject exactly what cannot
// hold, naming constraints that really do contradict the rejected one.
TEST(SolverConsistency, IncrementalChangesMatchSolvingFromScratch)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        RandomSystem system(seed);
        Solver solver;
        std::vector<Constraint> constraints;
        std::vector<Edit> edits;
        for (const Variable& v : system.variables()) {
            constraints.push_back(v >= -100);
            constraints.push_back(v <= 300);
            solver.add_constraint(constraints.back());
            // These bounds are the first 12 constraints. The removal step never touches them, so
            // every variable stays within -100..300.
            solver.add_constraint(constraints[constraints.size() - 2]);
        }

        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            // Rolls 0-4 and 10-11 add a constraint. Rolls 5-6 remove one when there are any beyond
            // the bounds, and otherwise fall through with 7 to toggle an edit. Rolls 8-9 suggest a
            // value when edits exist.
            int action = system.roll(12);
            if (action < 5 || action >= 10) {
                // Now and then a restatement of a constraint already there: layouts repeat
                // and imply constraints all the time.
                Constraint constraint = system.random_constraint();
                if (action >= 10) {
                    const Constraint& original = constraints[static_cast<std::size_t>(system.roll(static_cast<int>(constraints.size())))];
                    // Doubling the expression keeps the same solutions and relation, so this
                    // restates an existing constraint with its strength.
                    constraint = Constraint(original.expression() * 2, original.relation(), original.strength());
                }
                if (auto error = solver.try_add_constraint(constraint)) {
                    // A rejected constraint must be required.
                    ASSERT_TRUE(constraint.strength().is_required());
                    // The named constraints alone already exclude the rejected one.
                    Solver check;
                    for (const Constraint& involved : error->conflicting()) {
                        ASSERT_TRUE(solver.has_constraint(involved));
                        check.add_constraint(involved);
                    }
                    // A set optional means the check solver refuses it too. For a constraint
                    // impossible on its own, the named list can be empty.
                    EXPECT_TRUE(check.try_add_constraint(constraint)) << error->what();
                } else {
                    constraints.push_back(constraint);
                }
            } else if (action < 7 && constraints.size() > 12) {
                // An index of 12 or more, so the bounds stay.
                std::size_t index = 12 + system.roll(static_cast<int>(constraints.size() - 12));
                solver.remove_constraint(constraints[index]);
                constraints.erase(constraints.begin() + static_cast<std::ptrdiff_t>(index));
            } else if (action < 8) {
                const Variable& variable = system.pick_variable();
                auto found = std::find_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.variable.same_as(variable); });
                if (found == edits.end()) {
                    Strength strength = system.random_strength(false);
                    // Solving first makes value() current, so the recorded start value is where
                    // the edit begins.
                    solver.update_variables();
                    solver.add_edit_variable(variable, strength);
                    edits.push_back(Edit { variable, strength, variable.value() });
                } else {
                    solver.remove_edit_variable(variable);
                    edits.erase(found);
                }
            } else if (!edits.empty()) {
                Edit& edit = edits[static_cast<std::size_t>(system.roll(static_cast<int>(edits.size())))];
                // A suggestion in -50..249, which can pass the bounds and must then give way to
                // them.
                edit.value = system.roll(300) - 50;
                solver.suggest_value(edit.variable, edit.value);
            }

            // The same system as plain constraints, edits included.
            std::vector<Constraint> all = constraints;
            // An edit acts as variable == value at the edit's strength, and this is how the fresh
            // solver sees it.
            for (const Edit& edit : edits)
                all.push_back(Constraint(edit.variable - edit.value, Relation::equal, edit.strength));

            solver.update_variables();
            for (const Constraint& constraint : all) {
                if (constraint.strength().is_required()) {
                    ASSERT_LT(violation(constraint), 1e-6) << constraint.to_string();
                }
            }
            // Taken before the fresh solver runs, since both solvers write into the same Variable
            // objects.
            std::map<double, double> incremental = errors(all);

            Solver fresh;
            for (const Constraint& constraint : all)
                fresh.add_constraint(constraint);
            fresh.update_variables();
            // The same constraints, now measured at the values the fresh solver just wrote.
            std::map<double, double> from_scratch = errors(all);

            ASSERT_EQ(incremental.size(), from_scratch.size());
            for (auto [priority, error] : incremental)
                ASSERT_NEAR(error, from_scratch[priority], 1e-6) << "priority " << priority;
            // Puts the incremental solver's values back into the shared variables, which the fresh
            // solver overwrote.
            solver.update_variables();
        }
    }
}

/*
 * Checks Solver on small systems with known answers. Each test adds constraints, and sometimes
 * edit variables with suggested values, then calls update_variables before reading value(). Beyond
 * priorities and weights, it covers removal restoring earlier solutions and rejection of
 * unsatisfiable required constraints with the constraints involved. It also covers errors for
 * misuse and non-finite numbers, reset, redundant constraints, and heavily degenerate systems.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/solver/Solver.h"

using namespace qw::solver;

namespace {

void add_all(Solver& solver, const std::vector<Constraint>& constraints)
{
    for (const Constraint& constraint : constraints)
        solver.add_constraint(constraint);
    // Runs once after all additions, so the variables hold the solution before any value() check.
    solver.update_variables();
}

} // namespace

TEST(Solver, SolvesSmallSystemsWithKnownSolutions)
{
    struct Case {
        const char* name;
        std::function<std::vector<Constraint>(Variable&, Variable&)> constraints;
        double x;
        double y;
    };
    // In the first case, x + y = 10 and x - y = 2 give x = 6 and y = 4.
    const Case cases[] = {
        { "two equations", [](Variable& x, Variable& y) { return std::vector<Constraint> { x + y == 10, x - y == 2 }; }, 6, 4 },
        { "bounded below, pulled down weakly",
            [](Variable& x, Variable& y) {
                // The weak pull to 0 stops at the required floor, so x is 10 and y follows at 11.
                return std::vector<Constraint> { x >= 10, x <= 20, (x == 0) | strength::weak, y == x + 1 };
            },
            10, 11 },
        { "bounded above, pulled up weakly",
            [](Variable& x, Variable& y) {
                // The weak pull to 30 stops at the ceiling of 20, and y is 2 * 20.
                return std::vector<Constraint> { x >= 10, x <= 20, (x == 30) | strength::weak, y == 2 * x };
            },
            20, 40 },
        { "a stronger preference overrides a weaker one",
            [](Variable& x, Variable& y) {
                return std::vector<Constraint> { (x == 100) | strength::weak, (x == 50) | strength::strong, (y == 7) | strength::weak };
            },
            50, 7 },
        { "required beats strong",
            [](Variable& x, Variable& y) {
                // The required x == 5 overrides the strong 10. The medium y >= x beats the weak y
                // <= 0, so y is 5.
                return std::vector<Constraint> { (x == 10) | strength::strong, x == 5, (y >= x) | strength::medium, (y <= 0) | strength::weak };
            },
            5, 5 },
        { "equal strengths weigh their errors",
            [](Variable& x, Variable& y) {
                // At equal priority the error is 1 * |x| + 3 * |x - 10|. That is 30 at x = 0 and
                // 10 at x = 10, so x = 10 and y = 0.
                return std::vector<Constraint> { (x == 0) | Strength(500, 1), (x == 10) | Strength(500, 3), y == x - 10 };
            },
            10, 0 },
        { "an inequality preference gives way only as far as needed",
            [](Variable& x, Variable& y) {
                // The strong y >= 40 holds, so x + y = 100 allows x at most 60. The medium x >= 70
                // is violated by 10 and no more.
                return std::vector<Constraint> { x + y == 100, (x >= 70) | strength::medium, (y >= 40) | strength::strong };
            },
            60, 40 },
    };
    for (const Case& c : cases) {
        Variable x("x"), y("y");
        Solver solver;
        add_all(solver, c.constraints(x, y));
        EXPECT_NEAR(x.value(), c.x, 1e-9) << c.name;
        EXPECT_NEAR(y.value(), c.y, 1e-9) << c.name;
    }
}

TEST(Solver, CentresAChildAndKeepsAMidpoint)
{
    // A 300-wide parent with a 100-wide child centred in it, and a marker halfway between
    // the child's right edge and the parent's.
    Variable parent_left("parent.left"), parent_width("parent.width");
    Variable child_left("child.left"), child_width("child.width");
    Variable marker("marker");
    Solver solver;
    add_all(solver,
        {
            parent_left == 0,
            parent_width == 300,
            (child_width == 100) | 750,
            child_width >= 20,
            child_left + child_width / 2 == parent_left + parent_width / 2,
            marker == (child_left + child_width + parent_left + parent_width) / 2,
        });
    // The child's centre must be 150, so its left is 150 - 50 = 100. The marker is (200 + 300) / 2
    // = 250.
    EXPECT_DOUBLE_EQ(child_left.value(), 100);
    EXPECT_DOUBLE_EQ(child_width.value(), 100);
    EXPECT_DOUBLE_EQ(marker.value(), 250);
}

TEST(Solver, HigherPriorityWinsOverAnyNumberOfLowerOnes)
{
    // With blended weights, enough heavy low-priority preferences would outweigh a single
    // higher one; levels are compared one at a time, so they never do.
    Variable x("x");
    Solver solver;
    for (int i = 0; i < 200; ++i)
        solver.add_constraint((x == 0) | Strength(250, 1e9));
    // Priority 251 beats all 200 preferences at 250, despite each weighing 1e9.
    solver.add_constraint((x == 100) | 251);
    // A required bound that x = 100 already satisfies.
    solver.add_constraint(x <= 1000);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 100);

    Constraint top = (x == -5) | 999;
    solver.add_constraint(top);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), -5);
    // Removing the 999 preference brings back the answer at priority 251.
    solver.remove_constraint(top);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 100);
}

TEST(Solver, RemovingConstraintsRestoresTheEarlierSolution)
{
    Variable left("left"), width("width"), right("right");
    Solver solver;
    add_all(solver, { right == left + width, (left == 10) | strength::weak, (width == 50) | strength::medium, right <= 200 });
    // The weak left of 10 and the medium width of 50 give right = 60.
    ASSERT_DOUBLE_EQ(right.value(), 60);

    Constraint pin = (right == 300) | strength::strong;
    Constraint floor = left >= 120;
    solver.add_constraint(pin);
    solver.add_constraint(floor);
    solver.update_variables();
    // right <= 200 caps the strong pin at 200. The medium width of 50 beats the weak left, so left
    // = 200 - 50 = 150, which meets the floor of 120.
    EXPECT_DOUBLE_EQ(left.value(), 150);
    EXPECT_DOUBLE_EQ(right.value(), 200);

    solver.remove_constraint(pin);
    solver.update_variables();
    // Without the pin, 120 is as close to the weak 10 as the floor allows. Width stays 50, so
    // right is 170.
    EXPECT_DOUBLE_EQ(left.value(), 120);
    EXPECT_DOUBLE_EQ(width.value(), 50);

    solver.remove_constraint(floor);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(left.value(), 10);
    EXPECT_DOUBLE_EQ(width.value(), 50);
    EXPECT_DOUBLE_EQ(right.value(), 60);
    // Removed constraints are no longer reported as present.
    EXPECT_FALSE(solver.has_constraint(pin));
    EXPECT_FALSE(solver.has_constraint(floor));
}

TEST(Solver, RemovingEveryConstraintOfAVariableForgetsIt)
{
    Variable x("x");
    Solver solver;
    Constraint a = x == 10;
    solver.add_constraint(a);
    solver.remove_constraint(a);
    Constraint b = x >= 3;
    solver.add_constraint(b);
    solver.add_constraint((x == 0) | strength::weak);
    solver.update_variables();
    // x >= 3 and the weak pull to 0 give 3, so the removed x == 10 has no effect.
    EXPECT_DOUBLE_EQ(x.value(), 3);
}

TEST(Solver, EditVariablesFollowSuggestions)
{
    // The classic midpoint: dragging one end moves the midpoint, within the bounds.
    Variable left("left"), mid("mid"), right("right");
    Solver solver;
    // mid is the average of the ends, which stay at least 10 apart inside 0..100.
    add_all(solver, { mid == (left + right) / 2, left + 10 <= right, right <= 100, left >= 0 });
    // Both ends are edited at the same strength, so when they conflict their errors count equally.
    solver.add_edit_variable(left, strength::strong);
    solver.add_edit_variable(right, strength::strong);
    EXPECT_TRUE(solver.has_edit_variable(left));

    struct Step {
        double left, right;
        double expected_left, expected_mid, expected_right;
    } steps[] = {
        { 20, 60, 20, 40, 60 },
        { 50, 60, 50, 55, 60 }, // closer than 10: both give way equally
        { 0, 150, 0, 50, 100 }, // past the bound
        { -20, 30, 0, 15, 30 },
        { 20, 60, 20, 40, 60 },
    };
    // For 0 and 150 the right end stops at 100 and mid is 50. For -20 and 30 the left end stops at
    // 0 and mid is 15. The last step repeats the first and returns to its solution.
    for (const Step& step : steps) {
        solver.suggest_value(left, step.left);
        solver.suggest_value(right, step.right);
        solver.update_variables();
        EXPECT_NEAR(left.value(), step.expected_left, 1e-9) << step.left << ", " << step.right;
        EXPECT_NEAR(mid.value(), step.expected_mid, 1e-9) << step.left << ", " << step.right;
        EXPECT_NEAR(right.value(), step.expected_right, 1e-9) << step.left << ", " << step.right;
    }
}

TEST(Solver, EditVariableGivesWayToStrongerPreferencesAndStartsInPlace)
{
    Variable x("x"), y("y");
    Solver solver;
    add_all(solver, { (x == 40) | strength::weak, y == x + 1, (x <= 60) | strength::medium });
    // Priority 400 lies above weak, which prints as 250, and below medium, as the clamp at 60
    // later shows.
    solver.add_edit_variable(x, Strength(400));
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 40); // adding the edit moves nothing

    solver.suggest_value(x, 55);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 55);
    // y follows through the required y == x + 1.
    EXPECT_DOUBLE_EQ(y.value(), 56);

    solver.suggest_value(x, 90); // the medium bound wins over the edit
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 60);

    solver.remove_edit_variable(x);
    solver.update_variables();
    // Without the edit, the weak x == 40 takes over again.
    EXPECT_DOUBLE_EQ(x.value(), 40);
    EXPECT_FALSE(solver.has_edit_variable(x));
}

TEST(Solver, UnsatisfiableRequiredConstraintIsRejectedWithTheConstraintsInvolved)
{
    Variable a("a"), b("b"), c("c"), other("other");
    Solver solver;
    Constraint floor = a >= 10;
    Constraint link = b == a + 5;
    Constraint unrelated = other == 3;
    Constraint wish = (c == 0) | strength::weak;
    // floor and link force b >= 15. unrelated, wish and c >= 0 take no part in that.
    add_all(solver, { floor, link, unrelated, wish, c >= 0 });

    Constraint ceiling = b <= 12;
    std::optional<UnsatisfiableConstraint> error = solver.try_add_constraint(ceiling);
    ASSERT_TRUE(error);
    // try_add_constraint reports the rejection as a returned value rather than by throwing.
    EXPECT_TRUE(error->constraint().same_as(ceiling));
    ASSERT_EQ(error->conflicting().size(), 2u);
    EXPECT_TRUE(error->conflicting()[0].same_as(floor));
    EXPECT_TRUE(error->conflicting()[1].same_as(link));
    EXPECT_STREQ(error->what(),
        "unsatisfiable constraint: b <= 12 | required; it conflicts with: a >= 10 | required; b - a == 5 | required");

    // The solver carries on as before, and the constraint can be added once it fits.
    EXPECT_FALSE(solver.has_constraint(ceiling));
    solver.update_variables();
    // The rejection left the earlier solution in place: a at 10, b at 15.
    EXPECT_DOUBLE_EQ(a.value(), 10);
    EXPECT_DOUBLE_EQ(b.value(), 15);
    solver.remove_constraint(floor);
    solver.add_constraint(ceiling);
    solver.add_constraint((a == 100) | strength::weak);
    solver.update_variables();
    // With the floor gone, b <= 12 and b = a + 5 cap a at 7, the nearest it can get to the weak
    // 100.
    EXPECT_DOUBLE_EQ(a.value(), 7);
    EXPECT_DOUBLE_EQ(b.value(), 12);
    EXPECT_DOUBLE_EQ(other.value(), 3);
}

TEST(Solver, ConflictsAreReportedForEveryShapeOfContradiction)
{
    struct Case {
        const char* name;
        std::function<void(Solver&, Variable&, Variable&, std::vector<Constraint>&)> setup;
        std::function<Constraint(Variable&, Variable&)> rejected;
        std::size_t involved;
    };
    // Each case sets up a solver and fills in the constraints the report should name. It also
    // gives the constraint to reject and how many constraints the report names.
    const Case cases[] = {
        { "equation against equation",
            [](Solver& s, Variable& x, Variable&, std::vector<Constraint>& in) { in.push_back(x == 1); s.add_constraint(in[0]); },
            [](Variable& x, Variable&) { return x == 2; }, 1 },
        { "equation chain",
            [](Solver& s, Variable& x, Variable& y, std::vector<Constraint>& in) {
                in = { x == 1, y == x * 2 };
                for (auto& c : in)
                    s.add_constraint(c);
                // The weak preference on y takes no part in the conflict, so only x == 1 and y ==
                // x * 2 are named.
                s.add_constraint((y >= 0) | strength::weak);
            },
            [](Variable&, Variable& y) { return y == 3; }, 2 },
        { "impossible on its own", [](Solver&, Variable&, Variable&, std::vector<Constraint>&) {},
            [](Variable&, Variable&) { return Constraint(Expression(1.0), Relation::equal); }, 0 },
        { "inequalities pinching a variable",
            [](Solver& s, Variable& x, Variable& y, std::vector<Constraint>& in) {
                // x >= 5 is required too but plays no part in the contradiction.
                s.add_constraint(x >= 5);
                in = { x + y <= 10, y >= 4 };
                for (auto& c : in)
                    s.add_constraint(c);
                // x + y <= 10 and y >= 4 give x <= 6, which x >= 6.5 contradicts. Neither the
                // strong x == 100 nor x >= 5 is named.
                s.add_constraint((x == 100) | strength::strong);
            },
            [](Variable& x, Variable&) { return x >= 6.5; }, 2 },
    };
    for (const Case& c : cases) {
        Variable x("x"), y("y");
        Solver solver;
        std::vector<Constraint> involved;
        c.setup(solver, x, y, involved);
        Constraint rejected = c.rejected(x, y);
        try {
            // add_constraint reports the same rejection by throwing UnsatisfiableConstraint.
            solver.add_constraint(rejected);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const UnsatisfiableConstraint& error) {
            EXPECT_TRUE(error.constraint().same_as(rejected)) << c.name;
            ASSERT_EQ(error.conflicting().size(), c.involved) << c.name;
            // Compares the named constraints in order, up to the count the case expects. The
            // impossible-on-its-own case compares none.
            for (std::size_t i = 0; i < involved.size() && i < c.involved; ++i)
                EXPECT_TRUE(error.conflicting()[i].same_as(involved[i])) << c.name << " #" << i;
        }
        EXPECT_FALSE(solver.has_constraint(rejected)) << c.name;
        // Still usable: a satisfiable change goes through.
        solver.add_constraint(x <= 1000);
    }
}

TEST(Solver, ReportsMisuseWithItsOwnErrors)
{
    Variable x("x"), y("y");
    Solver solver;
    Constraint c = x == 1;
    solver.add_constraint(c);
    // Adding the same Constraint object twice throws.
    EXPECT_THROW(solver.add_constraint(c), DuplicateConstraint);
    // A newly built x == 1 is a different constraint from c, so removing it throws even though the
    // text matches.
    EXPECT_THROW(solver.remove_constraint(x == 1), UnknownConstraint);
    // An edit variable may not be required, and the failed call leaves no edit behind.
    EXPECT_THROW(solver.add_edit_variable(y, strength::required), BadRequiredStrength);
    EXPECT_FALSE(solver.has_edit_variable(y));
    solver.add_edit_variable(y, strength::strong);
    EXPECT_THROW(solver.add_edit_variable(y, strength::weak), DuplicateEditVariable);
    EXPECT_THROW(solver.remove_edit_variable(x), UnknownEditVariable);
    // A suggestion needs the variable registered as an edit variable first.
    EXPECT_THROW(solver.suggest_value(x, 3), UnknownEditVariable);
    try {
        solver.remove_constraint(c);
        // The first removal succeeds. The second throws, carrying the constraint and naming it in
        // its message.
        solver.remove_constraint(c);
        ADD_FAILURE() << "no error";
    } catch (const UnknownConstraint& error) {
        EXPECT_TRUE(error.constraint().same_as(c));
        EXPECT_STREQ(error.what(), "unknown constraint: x == 1 | required");
    }
    // Every solver error is a SolverError.
    EXPECT_THROW(solver.remove_edit_variable(x), SolverError);
}

TEST(Solver, RejectsNumbersThatAreNotFinite)
{
    Variable x("x");
    Solver solver;
    double nan = std::numeric_limits<double>::quiet_NaN();
    double infinity = std::numeric_limits<double>::infinity();
    // A NaN constant and an infinite coefficient are both refused when the constraint is added.
    EXPECT_THROW(solver.add_constraint(x == nan), std::invalid_argument);
    EXPECT_THROW(solver.add_constraint(infinity * x >= 1), std::invalid_argument);
    solver.add_edit_variable(x, strength::strong);
    // A NaN suggestion is refused, and the edit still accepts the finite value 4 afterwards.
    EXPECT_THROW(solver.suggest_value(x, nan), std::invalid_argument);
    solver.suggest_value(x, 4);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 4);
}

TEST(Solver, ResetForgetsEverything)
{
    Variable x("x");
    Solver solver;
    Constraint c = x == 10;
    solver.add_constraint(c);
    solver.add_edit_variable(x, strength::weak);
    // Clears constraints and edit variables alike.
    solver.reset();
    EXPECT_FALSE(solver.has_constraint(c));
    EXPECT_FALSE(solver.has_edit_variable(x));
    // c can be added again after reset without a duplicate error.
    solver.add_constraint(c);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 10);
}

TEST(Solver, RedundantConstraintsCanBeAddedAndRemovedInAnyOrder)
{
    // Repeated and implied required constraints are common in layouts (a view pinned by
    // its own constraints and again by its parent's).
    Variable x("x"), y("y");
    Solver solver;
    Constraint first = x == 10;
    Constraint again = x == 10;
    Constraint implied = 2 * x == 20;
    Constraint inequality = x <= 10;
    Constraint chained = y == x + 1;
    Constraint implied_chain = y - x == 1;
    // x is pinned by three required equalities and y by two. The weak pulls only matter once those
    // equalities go.
    add_all(solver, { first, again, implied, inequality, chained, implied_chain, (x == 0) | strength::weak, (y == 50) | strength::weak });
    EXPECT_DOUBLE_EQ(x.value(), 10);
    EXPECT_DOUBLE_EQ(y.value(), 11);

    // implied and chained stay while these three go, so x and y keep 10 and 11.
    for (const Constraint& c : { again, implied_chain, first }) {
        solver.remove_constraint(c);
        solver.update_variables();
        EXPECT_DOUBLE_EQ(x.value(), 10);
        EXPECT_DOUBLE_EQ(y.value(), 11);
    }
    solver.remove_constraint(implied);
    solver.update_variables();
    EXPECT_DOUBLE_EQ(x.value(), 0); // only x <= 10 is left
    // y follows x through chained: 0 + 1.
    EXPECT_DOUBLE_EQ(y.value(), 1);
    solver.remove_constraint(chained);
    solver.update_variables();
    // With chained gone, only the weak y == 50 remains on y.
    EXPECT_DOUBLE_EQ(y.value(), 50);
}

TEST(Solver, HighlyDegenerateSystemsFinish)
{
    // Many views with identical constraints make every pivot a tie; the solver must still
    // reach the optimum, and a stream of suggestions must keep working.
    Solver solver;
    Variable width("width");
    std::vector<Variable> lefts, rights;
    for (int i = 0; i < 60; ++i) {
        lefts.emplace_back("left" + std::to_string(i));
        rights.emplace_back("right" + std::to_string(i));
        solver.add_constraint(lefts[i] >= 0);
        // All views share one width, and from the second view on, a strong equality ties each
        // right edge to the previous one.
        solver.add_constraint(rights[i] <= width);
        solver.add_constraint(rights[i] - lefts[i] >= 10);
        solver.add_constraint((rights[i] - lefts[i] == 100) | strength::weak);
        solver.add_constraint((lefts[i] == 0) | strength::medium);
        if (i > 0)
            solver.add_constraint((rights[i] == rights[i - 1]) | strength::strong);
    }
    solver.add_edit_variable(width, strength::strong);
    // The repeated 80 suggests the value width already has. 5 and 0 fall below the required
    // minimum of 10.
    for (double value : { 50.0, 500.0, 5.0, 80.0, 80.0, 0.0, 300.0 }) {
        solver.suggest_value(width, value);
        solver.update_variables();
        // Below 10 the required minimum width wins over the strong edit.
        double expected = std::max(value, 10.0);
        EXPECT_DOUBLE_EQ(width.value(), expected) << value;
        // The right edges follow width up to the weak 100-wide preference, so for 500 they stay at
        // 100. The medium left == 0 keeps every left edge at 0.
        EXPECT_DOUBLE_EQ(rights[59].value(), std::min(expected, 100.0)) << value;
        EXPECT_DOUBLE_EQ(lefts[59].value(), 0) << value;
    }
}

/*
 * Checks how the solver's operators build values. Arithmetic combines variables and numbers into
 * terms plus a constant, a comparison moves everything to one side against zero, and the pipe
 * operator attaches a strength. It also checks the readable text of constraints and the range
 * checks on priorities and weights.
 */
#include <gtest/gtest.h>

#include "platform/solver/Solver.h"

using namespace qw::solver;

TEST(SolverExpression, OperatorsBuildTermsAndConstants)
{
    Variable x("x"), y("y");
    Constraint c = x + 2 * y - 3 == (y - x) / 2 + 7;
    // x + 2y - 3 - (y/2 - x/2 + 7) = 1.5x + 1.5y - 10
    const Expression& e = c.expression();
    ASSERT_EQ(e.terms().size(), 2u);
    EXPECT_TRUE(e.terms()[0].variable().same_as(x));
    EXPECT_DOUBLE_EQ(e.terms()[0].coefficient(), 1.5);
    EXPECT_TRUE(e.terms()[1].variable().same_as(y));
    EXPECT_DOUBLE_EQ(e.terms()[1].coefficient(), 1.5);
    EXPECT_DOUBLE_EQ(e.constant(), -10.0);
    EXPECT_EQ(c.relation(), Relation::equal);
    EXPECT_TRUE(c.strength().is_required());
}

TEST(SolverExpression, ConstraintCombinesRepeatedVariablesAndDropsCancelledOnes)
{
    Variable x("x"), y("y");
    // x + y + x - 2x leaves only y, and moving 4 - y across gives 2y - 4. So x is dropped and y's
    // coefficient is 2.
    Constraint c = x + y + x - 2 * x >= 4 - y;
    ASSERT_EQ(c.expression().terms().size(), 1u);
    EXPECT_TRUE(c.expression().terms()[0].variable().same_as(y));
    EXPECT_DOUBLE_EQ(c.expression().terms()[0].coefficient(), 2.0);
    EXPECT_EQ(c.relation(), Relation::greater_or_equal);
}

TEST(SolverExpression, StrengthPipeMakesANewConstraint)
{
    Variable x("x");
    Constraint required = x <= 10;
    // The pipe returns a separate constraint; the original keeps its required strength.
    Constraint strong = required | strength::strong;
    Constraint numbered = required | 999;
    EXPECT_FALSE(strong.same_as(required));
    EXPECT_EQ(strong.strength(), strength::strong);
    EXPECT_EQ(numbered.strength().priority(), 999.0);
    EXPECT_TRUE(required.strength().is_required());
    Constraint copy = strong;
    // Copying keeps identity, so the copy counts as the same constraint.
    EXPECT_TRUE(copy.same_as(strong));
}

TEST(SolverExpression, ReadableForms)
{
    Variable left("left"), width("width"), unnamed;
    struct Case {
        Constraint constraint;
        const char* text;
    } cases[] = {
        { left + width == 320, "left + width == 320 | required" },
        { (2 * width >= left - 0.5) | strength::weak, "2 * width - left >= -0.5 | 250" },
        { (-left <= 0) | Strength(750, 2), "-left <= 0 | 750 x 2" },
        { Constraint(Expression(5.0), Relation::equal), "0 == -5 | required" },
        { (unnamed == 1) | 1, "<unnamed> == 1 | 1" },
    };
    // In the second case, 2 * width >= left - 0.5 becomes 2 * width - left + 0.5 >= 0 and prints
    // with the constant moved right as -0.5. strength::weak prints as priority 250, and a weight
    // of 2 is printed after an x.
    for (const Case& c : cases)
        EXPECT_EQ(c.constraint.to_string(), c.text);
}

TEST(SolverStrength, PrioritiesRunFromOneToRequired)
{
    // Priority 1000 counts as required and 999.5 does not. Priorities below 1, above 1000 or NaN
    // throw, as do weights that are zero, negative or infinite.
    EXPECT_TRUE(Strength::from_priority(1000).is_required());
    EXPECT_FALSE(Strength::from_priority(999.5).is_required());
    EXPECT_LT(Strength::from_priority(250), Strength::from_priority(251));
    EXPECT_LT(strength::weak, strength::medium);
    EXPECT_LT(strength::medium, strength::strong);
    EXPECT_LT(strength::strong, strength::required);
    for (double bad : { 0.0, 0.5, 1000.5, -3.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_THROW(Strength::from_priority(bad), std::invalid_argument) << bad;
    for (double bad : { 0.0, -1.0, std::numeric_limits<double>::infinity() })
        EXPECT_THROW(Strength(500, bad), std::invalid_argument) << bad;
}

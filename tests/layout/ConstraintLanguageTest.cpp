/*
 * Tests ConstraintLanguage's statements: find looks an operation up by its statement name, and
 * perform runs it against a ConstraintsTarget. perform builds a Constraint (a PointConstraint or
 * SizeConstraint for two-attribute statements), appends it to the target's list and returns it.
 * Block pairs a fresh view with a target made after the constraint builder is registered. Cases
 * cover aliases, min_ and max_ bounds, relative placements, :scale from the intrinsic size, the
 * order of additions, and refused arguments that add nothing.
 */
#include <gtest/gtest.h>

#include "lib/layout/ConstraintBuilderRegistration.h"
#include "lib/layout/ConstraintLanguage.h"
#include "lib/layout/ConstraintsTarget.h"
#include "lib/layout/PointConstraint.h"
#include "lib/layout/SizeConstraint.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/RuntimeError.h"

using namespace qw;
using layout::Constraint;
using layout::ConstraintLanguage;
using layout::ConstraintsTarget;
using platform::Rect;
using platform::Size;
using platform::View;
using runtime::Value;

namespace {

using qw::runtime::sym;

// A test sets natural, and :scale reads the view's proportions from it.
class LanguagePicture : public View {
public:
    Size natural;
    Size intrinsicContentSize() const override { return natural; }
};

struct Block {
    std::shared_ptr<LanguagePicture> view = std::make_shared<LanguagePicture>();
    std::shared_ptr<ConstraintsTarget> target;

    Block()
    {
        layout::registerConstraintBuilder();
        target = ConstraintsTarget::make(view);
    }

    // An unknown name throws logic_error, so a misspelt statement fails the test instead of
    // dereferencing null.
    std::shared_ptr<Constraint> run(const std::string& name, std::initializer_list<Value> args = {})
    {
        const auto* operation = ConstraintLanguage::find(name);
        if (!operation)
            throw std::logic_error("no operation " + name);
        return ConstraintLanguage::perform(*target, *operation, runtime::Args(args.begin(), args.size()));
    }
};

} // namespace

TEST(ConstraintLanguage, SingleAttributeFamilies)
{
    struct Case {
        const char* statement;
        std::vector<Value> args;
        const char* attribute;
        Value relationship;
        Value constant;
        Value relativeTo;
    };
    const Value none;
    // A number becomes the constant, and edges relate to :superview while widths and heights
    // relate to nothing. min_ and max_ give gte and lte, and a symbol argument names the other
    // view, with a constant of 0. With no arguments, relationship and relativeTo stay nil, except
    // that min_y still gives gte.
    const Case cases[] = {
        {"top", {29}, "top", sym("equal"), 29, sym("superview")},
        {"y", {29}, "top", sym("equal"), 29, sym("superview")},
        {"top", {0}, "top", sym("equal"), 0, sym("superview")},
        {"top", {}, "top", none, 0, none},
        {"width", {20}, "width", sym("equal"), 20, none},
        {"w", {20}, "width", sym("equal"), 20, none},
        {"h", {7}, "height", sym("equal"), 7, none},
        {"min_width", {100}, "width", sym("gte"), 100, none},
        {"width", {100, sym("gte")}, "width", sym("gte"), 100, none},
        {"height", {40, sym("gte")}, "height", sym("gte"), 40, none},
        {"min_height", {40}, "height", sym("gte"), 40, none},
        {"max_top", {5}, "top", sym("lte"), 5, sym("superview")},
        {"min_x", {3}, "left", sym("gte"), 3, sym("superview")},
        {"max_y", {3}, "top", sym("lte"), 3, sym("superview")},
        {"min_y", {}, "top", sym("gte"), 0, none},
        {"right", {0}, "right", sym("equal"), 0, sym("superview")},
        {"x", {12}, "left", sym("equal"), 12, sym("superview")},
        {"leading", {1}, "leading", sym("equal"), 1, sym("superview")},
        {"trailing", {1}, "trailing", sym("equal"), 1, sym("superview")},
        {"center_x", {sym("title")}, "center_x", sym("equal"), 0, sym("title")},
        {"max_center_y", {2}, "center_y", sym("lte"), 2, sym("superview")},
        {"baseline", {sym("title")}, "baseline", sym("equal"), 0, sym("title")},
        {"bottom", {sym("superview"), sym("lte")}, "bottom", sym("lte"), 0, sym("superview")},
    };
    for (const auto& k : cases) {
        Block b;
        const auto* operation = ConstraintLanguage::find(k.statement);
        ASSERT_NE(operation, nullptr) << k.statement;
        auto c = ConstraintLanguage::perform(*b.target, *operation, runtime::Args(k.args.data(), k.args.size()));
        // typeid requires exactly Constraint, not one of its two-attribute kinds.
        EXPECT_EQ(typeid(*c), typeid(Constraint)) << k.statement;
        EXPECT_EQ(c->attribute(), sym(k.attribute)) << k.statement;
        EXPECT_EQ(c->relationship(), k.relationship) << k.statement;
        EXPECT_EQ(c->constant(), k.constant) << k.statement;
        EXPECT_EQ(c->relativeTo(), k.relativeTo) << k.statement;
        EXPECT_EQ(c->target().objectPointer(), b.view);
        // Each Block is fresh, so its one statement leaves exactly one constraint, the one
        // returned.
        ASSERT_EQ(b.target->constraints().size(), 1u);
        EXPECT_EQ(b.target->constraints()[0], c);
    }
}

TEST(ConstraintLanguage, TwoAttributeFamilies)
{
    struct Case {
        const char* statement;
        Value value;
        const char* type;
        std::string attribute;
        Value relationship;
        std::string constant;
        Value relativeTo;
    };
    const Value none;
    const auto xy = Value::dictionary({{sym("x"), 20}, {sym("y"), 18}});
    // A dictionary's x and y fill the two constants, a single number is used for both, and a
    // symbol names the other view with constants of 0.
    const Case cases[] = {
        {"top_left", xy, "point", "[:left, :top]", sym("equal"), "[20, 18]", sym("superview")},
        {"origin", xy, "point", "[:left, :top]", sym("equal"), "[20, 18]", sym("superview")},
        {"min_origin", xy, "point", "[:left, :top]", sym("gte"), "[20, 18]", sym("superview")},
        {"top_right", 0, "point", "[:right, :top]", sym("equal"), "[0, 0]", sym("superview")},
        {"bottom_left", 0, "point", "[:left, :bottom]", sym("equal"), "[0, 0]", sym("superview")},
        {"max_bottom_right", 4, "point", "[:right, :bottom]", sym("lte"), "[4, 4]", sym("superview")},
        {"center", sym("title"), "point", "[:center_x, :center_y]", sym("equal"), "[0, 0]", sym("title")},
        {"size", Value::list({100, 50}), "size", "[:width, :height]", sym("equal"), "[100, 50]", none},
        {"min_size", 10, "size", "[:width, :height]", sym("gte"), "[10, 10]", none},
        {"center", none, "point", "[:center_x, :center_y]", none, "[0, 0]", none},
    };
    for (const auto& k : cases) {
        Block b;
        auto c = b.run(k.statement, {k.value});
        // The kind is told by which subclass the constraint casts to.
        bool point = dynamic_cast<layout::PointConstraint*>(c.get()) != nullptr;
        bool size = dynamic_cast<layout::SizeConstraint*>(c.get()) != nullptr;
        EXPECT_EQ(point ? "point" : size ? "size" : "single", std::string(k.type)) << k.statement;
        EXPECT_EQ(c->attribute().inspect(), k.attribute) << k.statement;
        EXPECT_EQ(c->relationship(), k.relationship) << k.statement;
        EXPECT_EQ(c->constant().inspect(), k.constant) << k.statement;
        EXPECT_EQ(c->relativeTo(), k.relativeTo) << k.statement;
        EXPECT_EQ(b.target->constraints().size(), 1u);
    }
}

TEST(ConstraintLanguage, RelativePlacements)
{
    struct Case {
        const char* statement;
        const char* edge;
        const char* otherEdge;
    };
    // Each placement ties an edge of the view to the opposite edge of the named view.
    const Case cases[] = {
        {"above", "bottom", "top"},
        {"below", "top", "bottom"},
        {"before", "right", "left"},
        {"left_of", "right", "left"},
        {"after", "left", "right"},
        {"right_of", "left", "right"},
    };
    for (const auto& k : cases) {
        Block b;
        auto c = b.run(k.statement, {sym("title")});
        EXPECT_EQ(c->attribute(), sym(k.edge)) << k.statement;
        EXPECT_EQ(c->attribute2(), sym(k.otherEdge)) << k.statement;
        EXPECT_EQ(c->relativeTo(), sym("title"));
        EXPECT_EQ(c->relationship(), sym("equal"));
        EXPECT_EQ(c->constant(), Value(0));
        EXPECT_EQ(b.target->constraints().size(), 1u);
    }

    // left_of and right_of report their refusals under before and after.
    const std::pair<const char*, const char*> refusals[] = {
        {"above", "`nil` is not a valid target for making a `above` constraint."},
        {"below", "`nil` is not a valid target for making a `below` constraint."},
        {"before", "`nil` is not a valid target for making a `before` constraint."},
        {"left_of", "`nil` is not a valid target for making a `before` constraint."},
        {"after", "`nil` is not a valid target for making a `after` constraint."},
        {"right_of", "`nil` is not a valid target for making a `after` constraint."},
    };
    for (auto [statement, message] : refusals) {
        Block b;
        try {
            b.run(statement, {Value()});
            ADD_FAILURE() << statement << " accepted nil";
        } catch (const runtime::ArgumentError& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_TRUE(b.target->constraints().empty());
    }
    Block b;
    // false is refused like nil.
    EXPECT_THROW(b.run("below", {Value(false)}), runtime::ArgumentError);
}

TEST(ConstraintLanguage, ScaleFollowsTheIntrinsicProportions)
{
    Block b;
    // A 200 × 100 picture makes a scaled width 2.0 times the height, and a scaled min_height 0.5
    // times the width that keeps gte.
    b.view->natural = {200, 100};
    auto width = b.run("width", {sym("scale")});
    EXPECT_EQ(width->relativeTo(), sym("self"));
    EXPECT_EQ(width->attribute2(), sym("height"));
    EXPECT_EQ(width->multiplier(), Value(2.0));
    auto height = b.run("min_height", {sym("scale")});
    EXPECT_EQ(height->attribute2(), sym("width"));
    EXPECT_EQ(height->multiplier(), Value(0.5));
    EXPECT_EQ(height->relationship(), sym("gte"));
    EXPECT_EQ(b.target->constraints().size(), 2u);

    // :scale works only on width and height statements; these refusals leave the count at the two
    // already added.
    const std::pair<const char*, const char*> refusals[] = {
        {"size", "Cannot apply :scale relationship to size"},
        {"top", "Cannot apply :scale relationship to top"},
        {"top_left", "Cannot apply :scale relationship to [:left, :top]"},
    };
    for (auto [statement, message] : refusals) {
        try {
            b.run(statement, {sym("scale")});
            ADD_FAILURE() << statement;
        } catch (const runtime::RuntimeError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    EXPECT_EQ(b.target->constraints().size(), 2u);

    // Without an intrinsic height there is no proportion to keep.
    Block flat;
    // With no intrinsic height, a scaled width cannot be built, and nothing is added.
    flat.view->natural = {200, View::NoIntrinsicMetric};
    EXPECT_THROW(flat.run("width", {sym("scale")}), runtime::RuntimeError);
    EXPECT_TRUE(flat.target->constraints().empty());
}

TEST(ConstraintLanguage, StatementsAddInOrderAndAFailedValueAddsNothing)
{
    Block b;
    auto top = b.run("top", {29});
    auto size = b.run("size", {Value::list({1, 2})});
    auto below = b.run("below", {sym("title")});
    ASSERT_EQ(b.target->constraints().size(), 3u);
    EXPECT_EQ(b.target->constraints()[0], top);
    EXPECT_EQ(b.target->constraints()[1], size);
    EXPECT_EQ(b.target->constraints()[2], below);

    // Each refusal adds nothing: a one-item size, a third argument to top, a relationship given to
    // min_top, and above with no view.
    Block failing;
    EXPECT_THROW(failing.run("size", {Value::list({1})}), runtime::ArgumentError);
    EXPECT_TRUE(failing.target->constraints().empty());
    EXPECT_THROW(failing.run("top", {1, sym("gte"), 3}), runtime::ArgumentError);
    EXPECT_THROW(failing.run("min_top", {1, sym("gte")}), runtime::ArgumentError);
    EXPECT_THROW(failing.run("above", {}), runtime::ArgumentError);
    EXPECT_TRUE(failing.target->constraints().empty());
}

TEST(ConstraintLanguage, NamesOfEveryFamily)
{
    // 17 families × (base, min_, max_) + aliases x, y, w, h, origin and their bound
    // forms min_x, max_x, min_y, max_y, min_origin, max_origin + 6 placements.
    EXPECT_EQ(ConstraintLanguage::operations().size(), 17u * 3 + 5 + 6 + 6);
    // w, h and the placements have no bound forms, and middle is no statement.
    for (const char* absent : {"min_w", "max_h", "min_left_of", "middle"})
        EXPECT_EQ(ConstraintLanguage::find(absent), nullptr) << absent;
}

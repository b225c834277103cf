/*
 * Exercises the layout Constraint class and its size and point variants, both through C++ calls
 * and through message sends on the object-model runtime. Each test builds a Fixture whose child
 * view sits beside a sibling under a 400 × 300 parent, with a layout object that maps the id
 * :title to that sibling. The tests check what the setters record (relationship, second item,
 * constant, multiplier, priority) and what resolveAll makes of it as platform LayoutConstraints.
 * After the first resolution the same list is returned again, and later constant changes are
 * pushed into it. The raised helper turns a runtime error into its class name and message.
 */
#include <gtest/gtest.h>

#include "lib/layout/Constraint.h"
#include "lib/layout/ConstraintBuilderRegistration.h"
#include "lib/layout/PointConstraint.h"
#include "lib/layout/SizeConstraint.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Exception.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/StandardError.h"

using namespace qw;
using layout::Constraint;
using layout::PointConstraint;
using layout::SizeConstraint;
using platform::LayoutAttribute;
using platform::LayoutRelation;
using platform::Rect;
using platform::View;
using runtime::Value;

namespace {

using qw::runtime::sym;

// A parent with a child `view` and a sibling named `title`, and a stand-in layout that
// answers `get_view` for the sibling's id.
struct Fixture {
    // The parent is given a frame so that resolving against :superview has a real second item to
    // point at.
    std::shared_ptr<View> parent = std::make_shared<View>(Rect{0, 0, 400, 300});
    std::shared_ptr<View> view = std::make_shared<View>();
    std::shared_ptr<View> title = std::make_shared<View>();
    Value layout;

    Fixture()
    {
        // This runs in every Fixture constructor, so registration always happens before the test
        // makes any constraint.
        layout::registerConstraintBuilder();
        parent->addSubview(view);
        parent->addSubview(title);
        // The anonymous class gives the layout a get_view method. Constraint::viewLookup falls
        // back on it for symbols other than :superview and :self. Only :title maps to a view; any
        // other id gets nil.
        runtime::Class& cls = runtime::Runtime::instance().anonymousClass();
        auto named = title;
        // Capturing a copy of the shared pointer keeps the title view alive for as long as the
        // method does, independent of this Fixture.
        cls.define("get_view", [named](const runtime::Call& call) {
            return call.arg(0) == Value::symbol("title") ? Value(named) : Value();
        });
        layout = cls.newInstance();
    }

    // The relationship defaults to nil, which is the "not yet chosen" state that several tests
    // depend on.
    std::shared_ptr<Constraint> make(const char* attribute, Value relationship = Value())
    {
        return Constraint::make(Value(view), sym(attribute), relationship);
    }
    // This returns only the first platform constraint, so it suits single-attribute constraints.
    // at(0) throws std::out_of_range if resolution made nothing.
    const platform::LayoutConstraint& resolve(Constraint& c) { return *c.resolveAll(layout, view).at(0); }
};

// The message of the object-model error that `fn` raises, and the error's class name.
template <typename Fn>
std::pair<std::string, std::string> raised(Fn&& fn)
{
    // Only runtime::Exception is caught, so any other C++ exception still fails the test.
    try {
        fn();
    } catch (const runtime::Exception& e) {
        return {e.errorClass().name(), e.message()};
    }
    // The "(nothing)" class name lets table-driven tests tell success apart from an error without
    // a second flag.
    return {"(nothing)", ""};
}

} // namespace

// When a constraint is made with only an attribute, it copies that attribute into attribute2.
// Every other setting starts as nil.
TEST(Constraint, StartsWithMultiplierOneConstantZeroAndItsAttributeAsTheSecond)
{
    Fixture f;
    auto c = f.make("top");
    EXPECT_EQ(c->multiplier(), Value(1));
    EXPECT_EQ(c->constant(), Value(0));
    EXPECT_TRUE(c->relativeTo().isNil());
    EXPECT_EQ(c->attribute2(), sym("top"));
    EXPECT_TRUE(c->priority().isNil());
    EXPECT_TRUE(c->identifier().isNil());
    EXPECT_TRUE(c->relationship().isNil());
    EXPECT_FALSE(c->isResolved());
}

// For a position, a bare number takes the superview's matching attribute as the second item. top =
// 29 resolves to view.Top == parent.Top × 1 + 29.
TEST(Constraint, ANumberOnAPositionIsMeasuredFromTheSuperviewAndASizeStandsAlone)
{
    Fixture f;
    auto top = f.make("top");
    top->equals(29);
    EXPECT_EQ(top->relationship(), sym("equal"));
    EXPECT_EQ(top->relativeTo(), sym("superview"));
    const auto& p = f.resolve(*top);
    EXPECT_EQ(p.firstItem(), f.view);
    EXPECT_EQ(p.firstAttribute(), LayoutAttribute::Top);
    EXPECT_EQ(p.relation(), LayoutRelation::Equal);
    EXPECT_EQ(p.secondItem(), f.parent);
    EXPECT_EQ(p.secondAttribute(), LayoutAttribute::Top);
    EXPECT_EQ(p.multiplier(), 1);
    EXPECT_EQ(p.constant(), 29);

    // A size given a number has no second item, so it resolves to a plain width of 20.
    auto width = f.make("width");
    width->equals(20);
    EXPECT_TRUE(width->relativeTo().isNil());
    const auto& w = f.resolve(*width);
    EXPECT_FALSE(w.hasSecondItem());
    EXPECT_EQ(w.firstAttribute(), LayoutAttribute::Width);
    EXPECT_EQ(w.constant(), 20);
}

// equals keeps a relationship that is already set (gte stays gte) and chooses equal only when none
// is set. lte and gte always replace it, and is acts like equals. Every case also stores 5 as the
// constant.
TEST(Constraint, RelationshipsKeptOrReplacedBySettingAValue)
{
    struct Case {
        Value initial;
        const char* operation;
        Value expected;
    };
    const Case cases[] = {
        {Value(), "equals", sym("equal")},
        {sym("gte"), "equals", sym("gte")},
        {sym("equal"), "lte", sym("lte")},
        {sym("lte"), "gte", sym("gte")},
        {Value(), "is", sym("equal")},
    };
    Fixture f;
    for (const auto& k : cases) {
        auto c = f.make("height", k.initial);
        // Dispatching by name checks the runtime methods, not only the C++ ones.
        Value(c).send(runtime::Symbol(k.operation), {5});
        EXPECT_EQ(c->relationship(), k.expected) << k.operation << " on " << k.initial.inspect();
        EXPECT_EQ(c->constant(), Value(5));
    }
}

// equals with an item and an attribute returns the constraint, so plus(8) chains onto the same
// object.
TEST(Constraint, AnotherItemWithOrWithoutItsOwnAttribute)
{
    Fixture f;
    auto c = f.make("top");
    c->equals(sym("title"), sym("bottom")).plus(8);
    EXPECT_EQ(c->relativeTo(), sym("title"));
    EXPECT_EQ(c->attribute2(), sym("bottom"));
    const auto& p = f.resolve(*c);
    EXPECT_EQ(p.secondItem(), f.title);
    EXPECT_EQ(p.secondAttribute(), LayoutAttribute::Bottom);
    EXPECT_EQ(p.constant(), 8);

    // When equals names an item but no attribute, the second attribute stays the first one (left
    // to left).
    auto same = f.make("left");
    same->equals(sym("title"));
    EXPECT_EQ(same->attribute2(), sym("left"));

    // of sets the second item and attribute but chooses no relationship.
    auto of = f.make("width");
    of->of(sym("title"), sym("height"));
    EXPECT_EQ(of->relativeTo(), sym("title"));
    EXPECT_EQ(of->attribute2(), sym("height"));
    EXPECT_TRUE(of->relationship().isNil());
}

// When no relationship is set, plus subtracts and minus adds. Starting at 5: plus 10 with nil
// gives 5 − 10 = −5, and minus 10 gives 15. Once a relationship exists they behave normally, so
// gte plus 590 gives 595 and equal minus 590 gives −585.
TEST(Constraint, PlusAndMinusCountBackwardsUntilARelationshipIsChosen)
{
    struct Case {
        Value relationship;
        const char* operation;
        int amount;
        int expected;
    };
    const Case cases[] = {
        {sym("equal"), "plus", 10, 15},
        {Value(), "plus", 10, -5},
        {Value(), "minus", 10, 15},
        {sym("equal"), "minus", 10, -5},
        {sym("gte"), "plus", 590, 595},
        {sym("equal"), "minus", 590, -585},
    };
    Fixture f;
    for (const auto& k : cases) {
        auto c = f.make("width", k.relationship);
        c->setConstant(5);
        Value(c).send(runtime::Symbol(k.operation), {k.amount});
        EXPECT_EQ(c->constant(), Value(k.expected)) << k.operation << " " << k.amount << " on " << k.relationship.inspect();
    }
}

// Multipliers compound from 1: 1 × 3 × 2 = 6. dividedBy(4) gives the fractional value 0.25.
TEST(Constraint, MultiplierArithmetic)
{
    Fixture f;
    auto c = f.make("width");
    c->times(3).times(2);
    EXPECT_EQ(c->multiplier(), Value(6));
    auto d = f.make("width");
    d->dividedBy(4);
    EXPECT_EQ(d->multiplier(), Value(0.25));
}

// Sending priority with an argument stores it and returns the receiver, and sending it bare reads
// it back. The name :high becomes 750 only when the constraint is resolved.
TEST(Constraint, PrioritiesByNameOrNumberAtResolution)
{
    Fixture f;
    auto high = f.make("width");
    high->equals(10);
    EXPECT_EQ(Value(high).send("priority", {sym("high")}).objectPointer(), high);
    EXPECT_EQ(Value(high).send("priority"), sym("high"));
    EXPECT_EQ(f.resolve(*high).priority(), 750);

    auto number = f.make("width");
    // A numeric priority is passed through unchanged.
    number->equals(10).setPriority(900);
    EXPECT_EQ(f.resolve(*number).priority(), 900);

    // An unknown name and a non-integer number are both rejected only at resolution. The
    // constraint then stays unresolved, so a later resolveAll can still try again.
    for (Value bad : {sym("urgent"), Value(999.5)}) {
        auto c = f.make("width");
        c->equals(10).setPriority(bad);
        auto [cls, message] = raised([&] { c->resolveAll(f.layout, f.view); });
        EXPECT_EQ(cls, "Trellis::InvalidPriorityError");
        EXPECT_EQ(message, "Unsupported priority " + bad.inspect());
        EXPECT_FALSE(c->isResolved());
    }
}

// Error messages use the inspect text of the bad value, so a symbol, a string and nil each show
// differently.
TEST(Constraint, UnsupportedNamesReportTheirInspectText)
{
    Fixture f;
    struct Case {
        Value attribute;
        Value relationship;
        std::string errorClass;
        std::string message;
    };
    const Case cases[] = {
        {sym("middle"), sym("equal"), "Trellis::InvalidAttributeError", "Unsupported attribute :middle"},
        {Value("top"), sym("equal"), "Trellis::InvalidAttributeError", "Unsupported attribute \"top\""},
        {Value(), sym("equal"), "Trellis::InvalidAttributeError", "Unsupported attribute nil"},
        // The relationship is looked up before the attributes.
        {sym("middle"), sym("about"), "Trellis::InvalidRelationshipError", "Unsupported relationship :about"},
        {sym("width"), Value(), "Trellis::InvalidRelationshipError", "Unsupported relationship nil"},
    };
    for (const auto& k : cases) {
        auto c = Constraint::make(Value(f.view), k.attribute, k.relationship);
        auto [cls, message] = raised([&] { c->resolveAll(f.layout, f.view); });
        EXPECT_EQ(cls, k.errorClass);
        EXPECT_EQ(message, k.message);
    }
    // Setting a number looks the attribute up at once.
    auto c = f.make("middle");
    // For a position attribute, setting a number needs the superview's attribute, so an unknown
    // attribute fails straight away.
    EXPECT_EQ(raised([&] { c->equals(3); }).second, "Unsupported attribute :middle");
    // These errors are not standard errors: a plain handler lets them pass.
    EXPECT_THROW(
        {
            try {
                // The inner handler catches only StandardError, so the error has to escape it for
                // EXPECT_THROW to pass.
                c->equals(3);
            } catch (const runtime::StandardError&) {
            }
        },
        runtime::Exception);
}

// is marks the constraint for comparison. A following == then sets equal and the constant, returns
// the constraint, and clears the mark.
TEST(Constraint, ComparisonSyntax)
{
    Fixture f;
    auto c = f.make("height");
    EXPECT_EQ(Value(c).send("is").send("==", {10}).objectPointer(), c);
    EXPECT_EQ(c->relationship(), sym("equal"));
    EXPECT_EQ(c->constant(), Value(10));
    EXPECT_FALSE(c->compareFlag());
    // Without `is`, == is identity.
    auto other = f.make("height");
    // With no pending is, == compares identity and returns a boolean instead of changing anything.
    EXPECT_EQ(Value(c).send("==", {Value(other)}), Value(false));
    EXPECT_EQ(Value(c).send("==", {Value(c)}), Value(true));

    struct Case {
        Value relationship;
        const char* op;
        std::string outcome;
    };
    // .is >= and .is <= may set a missing relationship or repeat the same one, but conflict with
    // any other. The message quotes the existing relationship's text, even when it is not a symbol
    // such as 1. An unknown symbol is reported as an unsupported relationship.
    const Case cases[] = {
        {Value(), ">=", "gte"},
        {sym("gte"), ">=", "gte"},
        {sym("equal"), ">=", "You cannot use `.is >=` on a constraint that is already defined as equal"},
        {Value(), "<=", "lte"},
        {sym("gte"), "<=", "You cannot use `.is <=` on a constraint that is already defined as gte"},
        {Value(1), "<=", "You cannot use `.is <=` on a constraint that is already defined as 1"},
        {sym("wobbly"), ">=", "Unsupported relationship :wobbly"},
    };
    for (const auto& k : cases) {
        auto d = f.make("height", k.relationship);
        d->is();
        auto [cls, message] = raised([&] { Value(d).send(runtime::Symbol(k.op), {10}); });
        // On success the relationship's text must match the outcome. On failure the constraint
        // must be left exactly as it was, with its relationship and a constant of 0.
        if (cls == "(nothing)") {
            EXPECT_EQ(d->relationship().toText(), k.outcome) << k.op;
            EXPECT_EQ(d->constant(), Value(10));
        } else {
            EXPECT_EQ(cls, "Trellis::InvalidRelationshipError");
            EXPECT_EQ(message, k.outcome);
            EXPECT_EQ(d->relationship(), k.relationship);
            EXPECT_EQ(d->constant(), Value(0));
        }
    }
    auto plain = f.make("height");
    // Without is, the comparison operators are not defined at all.
    EXPECT_THROW(Value(plain).send(">=", {10}), runtime::NoMethodError);
}

// After resolution, changes to the constant reach the platform constraint at once. Trace: 20 →
// equals 45 → plus 5 = 50. updateConstraint reports the constant it pushed.
TEST(Constraint, AfterResolutionOnlyTheConstantReachesThePlatform)
{
    Fixture f;
    auto c = f.make("width");
    c->equals(20);
    const auto& p = f.resolve(*c);
    c->equals(45);
    EXPECT_EQ(p.constant(), 45);
    EXPECT_EQ(c->constant(), Value(45));
    c->plus(5);
    EXPECT_EQ(p.constant(), 50);
    EXPECT_EQ(c->updateConstraint(), Value(50));
    // The multiplier can still change on the constraint, but the platform constraint keeps the
    // multiplier it was created with.
    c->setMultiplier(3);
    EXPECT_EQ(c->multiplier(), Value(3));
    EXPECT_EQ(p.multiplier(), 1);
    // A second resolution answers the first list, whatever it is given.
    EXPECT_EQ(&c->resolveAll(Value(), nullptr), &c->resolved());
    EXPECT_EQ(c->resolved().size(), 1u);

    auto unresolved = f.make("width");
    // With nothing resolved there is nothing to update, so the answer is nil.
    EXPECT_TRUE(unresolved->updateConstraint().isNil());
}

// viewLookup handles :superview and :self itself, asks the layout's get_view for other symbols,
// and passes a view value through. It returns nullptr for unknown ids, for non-view values such as
// false, and for :superview of a view that has none.
TEST(Constraint, ViewLookup)
{
    Fixture f;
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.view, sym("superview")), f.parent);
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.view, sym("self")), f.view);
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.view, sym("title")), f.title);
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.view, Value(f.title)), f.title);
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.view, sym("nothing")), nullptr);
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.view, Value(false)), nullptr);
    EXPECT_EQ(Constraint::viewLookup(f.layout, f.parent, sym("superview")), nullptr);

    // A second item that names no view is reported at resolution rather than dropped.
    auto c = f.make("width");
    // The bad id is accepted when set and raises ArgumentError only when resolved.
    c->equals(sym("nothing"));
    EXPECT_THROW(c->resolveAll(f.layout, f.view), runtime::ArgumentError);
    EXPECT_FALSE(c->isResolved());
}

// The class-side tables accept a name or a number: a number passes through attribute_lookup
// unchanged. An unknown code reverses to :none for attributes but to nil for relationships.
TEST(Constraint, VocabularyTablesAndReverseLookups)
{
    Fixture f;
    Value cls = Constraint::classObject().self();
    EXPECT_EQ(cls.send("attribute_lookup", {sym("center_y")}), Value(10));
    EXPECT_EQ(cls.send("attribute_lookup", {7}), Value(7));
    EXPECT_EQ(cls.send("attribute_reverse", {4}), sym("bottom"));
    EXPECT_EQ(cls.send("attribute_reverse", {99}), sym("none"));
    EXPECT_EQ(cls.send("relationship_reverse", {1}), sym("gte"));
    EXPECT_TRUE(cls.send("relationship_reverse", {5}).isNil());
    EXPECT_EQ(cls.send("priority_lookup", {sym("low")}), Value(250));
    EXPECT_EQ(cls.send("orientation_lookup", {sym("vertical")}), Value(1));
    EXPECT_EQ(cls.send("orientation_lookup", {0}), Value(0));
    EXPECT_EQ(cls.send("axis_lookup", {sym("horizontal")}), Value(0));
    // calculate? is true for a percentage string. constant? is true for a list and false for a
    // symbol, which is treated as an item.
    EXPECT_EQ(cls.send("calculate?", {Value("50%")}), Value(true));
    EXPECT_EQ(cls.send("constant?", {Value::list()}), Value(true));
    EXPECT_EQ(cls.send("constant?", {sym("title")}), Value(false));
    // The constants live in the runtime's namespace. The priorities dictionary keeps its declared
    // order when inspected.
    EXPECT_EQ(runtime::Runtime::instance().resolveConstant("Trellis::Constraint::Attributes").asDictionary().size(), 12u);
    EXPECT_EQ(runtime::Runtime::instance().resolveConstant("Trellis::Constraint::Priorities").inspect(),
              "{required: 1000, high: 750, medium: 500, low: 250}");
}

// With three arguments, new takes (view, attribute, relationship). With two it takes (view,
// relationship) and leaves the attribute nil.
TEST(Constraint, MadeByNameWithTwoOrThreeArguments)
{
    Fixture f;
    Value three = Constraint::classObject().newInstance({Value(f.view), sym("top"), sym("gte")});
    EXPECT_EQ(three.send("attribute"), sym("top"));
    EXPECT_EQ(three.send("attribute2"), sym("top"));
    EXPECT_EQ(three.send("relationship"), sym("gte"));
    Value two = Constraint::classObject().newInstance({Value(f.view), sym("lte")});
    EXPECT_TRUE(two.send("attribute").isNil());
    EXPECT_EQ(two.send("relationship"), sym("lte"));
    // A size constraint made for :size splits it into width and height, defaults the relationship
    // to equal, and keeps the constant and multiplier as pairs.
    Value size = SizeConstraint::classObject().newInstance({Value(f.view), sym("size")});
    EXPECT_EQ(size.send("relationship"), sym("equal"));
    EXPECT_EQ(size.send("attribute").inspect(), "[:width, :height]");
    EXPECT_EQ(size.send("constant").inspect(), "[0, 0]");
    EXPECT_EQ(size.send("multiplier").inspect(), "[1, 1]");
}

// Compound constraints.

TEST(CompoundConstraint, SizePairsFromNumbersListsAndDictionaries)
{
    // A number fills both members. A list uses only its first two entries. A dictionary fills a
    // member from w/h-style or full keys, and the short key wins over the long one: {w: 10, width:
    // 99} gives 10. A missing member is 0, and unknown keys are ignored.
    struct Case {
        Value value;
        std::string pair;
    };
    const Case cases[] = {
        {Value(80), "[80, 80]"},
        {Value::list({100, 50, 7}), "[100, 50]"},
        {Value::dictionary({{sym("w"), 10}}), "[10, 0]"},
        {Value::dictionary({{sym("w"), 10}, {sym("width"), 99}}), "[10, 0]"},
        {Value::dictionary({{sym("height"), 4}, {sym("width"), 3}}), "[3, 4]"},
        {Value::dictionary({{sym("x"), 4}}), "[0, 0]"},
    };
    Fixture f;
    for (const auto& k : cases) {
        auto size = SizeConstraint::make(Value(f.view), sym("size"), Value());
        size->equals(k.value);
        EXPECT_EQ(size->constant().inspect(), k.pair) << k.value.inspect();
        // Setting a size never chooses a second item.
        EXPECT_TRUE(size->relativeTo().isNil());
    }
    // A point, unlike a size, measures from the superview whenever it gets a value. That includes
    // 0 and the symbol :superview itself, which leaves the constant at [0, 0].
    auto point = PointConstraint::make(Value(f.view), Value::list({sym("left"), sym("top")}), Value());
    point->equals(Value::dictionary({{sym("x"), 20}, {sym("y"), 18}}));
    EXPECT_EQ(point->constant().inspect(), "[20, 18]");
    EXPECT_EQ(point->relativeTo(), sym("superview"));
    auto zero = PointConstraint::make(Value(f.view), Value::list({sym("left"), sym("top")}), Value());
    zero->equals(0);
    EXPECT_EQ(zero->constant().inspect(), "[0, 0]");
    EXPECT_EQ(zero->relativeTo(), sym("superview"));
    auto item = PointConstraint::make(Value(f.view), Value::list({sym("left"), sym("top")}), Value());
    item->equals(sym("superview"));
    EXPECT_EQ(item->constant().inspect(), "[0, 0]");
    EXPECT_EQ(item->relativeTo(), sym("superview"));
}

// All cases start from [20, 18]. x and y add to their member. left subtracts from x (20 − 5 = 15)
// and right adds to it. up adds to y (18 + 5 = 23) and down subtracts. minus flips each of these.
// A list adds member by member, and a bare number adds to both. A size key such as w has no effect
// on a point.
TEST(CompoundConstraint, PointArithmeticWithDirections)
{
    auto map = [](std::initializer_list<std::pair<Value, Value>> entries) { return Value::dictionary(entries); };
    struct Case {
        const char* operation;
        Value amount;
        std::string pair;
    };
    const Case cases[] = {
        {"plus", map({{sym("x"), 5}, {sym("y"), 5}}), "[25, 23]"},
        {"plus", map({{sym("left"), 5}}), "[15, 18]"},
        {"plus", map({{sym("left"), -5}}), "[25, 18]"},
        {"plus", map({{sym("right"), 5}}), "[25, 18]"},
        {"plus", map({{sym("up"), 5}}), "[20, 23]"},
        {"plus", map({{sym("down"), 5}}), "[20, 13]"},
        {"minus", map({{sym("up"), 5}}), "[20, 13]"},
        {"minus", map({{sym("left"), 5}}), "[25, 18]"},
        {"plus", Value::list({1, 2}), "[21, 20]"},
        {"plus", Value(3), "[23, 21]"},
        {"minus", Value(3), "[17, 15]"},
        {"plus", map({{sym("w"), 3}}), "[20, 18]"},
    };
    Fixture f;
    for (const auto& k : cases) {
        // Without a relationship, unlike a single constraint, the amount keeps its sign.
        auto point = PointConstraint::make(Value(f.view), Value::list({sym("left"), sym("top")}), Value());
        point->setConstant(Value::list({20, 18}));
        Value pairBefore = point->constant();
        Value(point).send(runtime::Symbol(k.operation), {k.amount});
        EXPECT_EQ(point->constant().inspect(), k.pair) << k.operation << " " << k.amount.inspect();
        // The stored list object must stay the same one, with its entries rewritten in place.
        EXPECT_TRUE(point->constant().identical(pairBefore)) << "the pair is changed in place";
    }
}

// A number scales both members. A list scales each member by its own divisor: 1 / 4 = 0.5 and 1 /
// 8 = 0.25. A dictionary that gives only height changes only height: 0.25 / 0.25 = 1.0.
TEST(CompoundConstraint, MultiplierPairs)
{
    Fixture f;
    auto size = SizeConstraint::make(Value(f.view), sym("size"), Value());
    size->times(2);
    EXPECT_EQ(size->multiplier().inspect(), "[2, 2]");
    size->dividedBy(Value::list({4, 8}));
    EXPECT_EQ(size->multiplier().inspect(), "[0.5, 0.25]");
    size->dividedBy(Value::dictionary({{sym("height"), 0.25}}));
    EXPECT_EQ(size->multiplier().inspect(), "[0.5, 1.0]");
    // A dictionary that names one member leaves the other at 1.
    size->setMultiplier(Value::dictionary({{sym("w"), 3}}));
    EXPECT_EQ(size->multiplier().inspect(), "[3, 1]");
}

// A point resolves to one platform constraint per member, in attribute order, and each is related
// to the superview's matching attribute.
TEST(CompoundConstraint, ResolvesIntoTwoPlatformConstraints)
{
    Fixture f;
    auto point = PointConstraint::make(Value(f.view), Value::list({sym("left"), sym("top")}), Value());
    point->equals(Value::dictionary({{sym("x"), 20}, {sym("y"), 18}}));
    Value(point).send("priority", {sym("high")});
    const auto& made = point->resolveAll(f.layout, f.view);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->firstAttribute(), LayoutAttribute::Left);
    EXPECT_EQ(made[0]->secondItem(), f.parent);
    EXPECT_EQ(made[0]->secondAttribute(), LayoutAttribute::Left);
    EXPECT_EQ(made[0]->constant(), 20);
    EXPECT_EQ(made[1]->firstAttribute(), LayoutAttribute::Top);
    EXPECT_EQ(made[1]->constant(), 18);
    // The priority set on the compound constraint is copied to both platform constraints.
    EXPECT_EQ(made[0]->priority(), 750);
    EXPECT_EQ(made[1]->priority(), 750);
    EXPECT_EQ(&point->resolveAll(Value(), nullptr), &made);

    // After resolution both members are sent, the second one unchanged.
    point->plus(Value::dictionary({{sym("x"), 10}}));
    EXPECT_EQ(made[0]->constant(), 30);
    EXPECT_EQ(made[1]->constant(), 18);
    // setConstant with a dictionary replaces the whole pair, so the missing y becomes 0 and that 0
    // is installed.
    point->setConstant(Value::dictionary({{sym("x"), 30}}));
    EXPECT_EQ(made[1]->constant(), 0);

    auto size = SizeConstraint::make(Value(f.view), sym("size"), Value());
    size->equals(Value::list({100, 50}));
    const auto& sizes = size->resolveAll(f.layout, f.view);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0]->firstAttribute(), LayoutAttribute::Width);
    EXPECT_FALSE(sizes[0]->hasSecondItem());
    EXPECT_EQ(sizes[0]->constant(), 100);
    EXPECT_EQ(sizes[1]->firstAttribute(), LayoutAttribute::Height);
    EXPECT_EQ(sizes[1]->constant(), 50);
}

// A size accepts a second item but no second attribute. The relationship and the item are stored
// before attribute2= fails, so the object is left half-set.
TEST(CompoundConstraint, ASizeRefusesOtherAttributesAndAPointRelatesEachToTheSame)
{
    Fixture f;
    auto size = SizeConstraint::make(Value(f.view), sym("size"), Value());
    auto [cls, message] = raised([&] { size->equals(sym("title"), sym("width")); });
    EXPECT_EQ(cls, "NoMethodError");
    EXPECT_EQ(message.rfind("undefined method `attribute2=' for ", 0), 0u) << message;
    EXPECT_NE(message.find(":Trellis::SizeConstraint"), std::string::npos) << message;
    // The relationship and the second item were set before the refusal.
    EXPECT_EQ(size->relationship(), sym("equal"));
    EXPECT_EQ(size->relativeTo(), sym("title"));
    // A size does not respond to attribute= either, so its width/height pair cannot be replaced.
    EXPECT_EQ(raised([&] { Value(size).send("attribute=", {sym("top")}); }).first, "NoMethodError");

    auto point = PointConstraint::make(Value(f.view), Value::list({sym("center_x"), sym("center_y")}), Value());
    // A point ignores the attribute given with the item and relates each member to the same
    // attribute on it: centerX to centerX, centerY to centerY.
    point->equals(sym("title"), sym("width"));
    const auto& made = point->resolveAll(f.layout, f.view);
    EXPECT_EQ(made[0]->secondItem(), f.title);
    EXPECT_EQ(made[0]->secondAttribute(), LayoutAttribute::CenterX);
    EXPECT_EQ(made[1]->secondAttribute(), LayoutAttribute::CenterY);

    // An invalid member is only found at resolution, and then neither platform constraint is kept.
    auto bad = PointConstraint::make(Value(f.view), Value::list({sym("left"), sym("middle")}), Value());
    bad->equals(0);
    EXPECT_EQ(raised([&] { bad->resolveAll(f.layout, f.view); }).second, "Unsupported attribute :middle");
    EXPECT_FALSE(bad->isResolved());
}

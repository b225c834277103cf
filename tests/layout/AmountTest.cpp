/*
 * Tests how ViewCalculator turns layout amounts (percentage texts, the symbols :full, :center,
 * :auto and :scale, lists and dictionaries) into numbers, points, sizes and frames for a view
 * inside a superview. Scene builds a fixed element and superview pair and forwards each amount to
 * ViewCalculator::calculate with a dimension symbol. Calculator::scan and
 * Calculator::leadingNumber are checked on their own for the parsing of texts. The grammar steps
 * are also sent by name to the Trellis::ViewCalculator class object through the runtime. Refusals
 * are checked by error class name and message through messageOf.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "lib/layout/Calculator.h"
#include "lib/layout/ViewCalculator.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;
using platform::Size;
using platform::View;
using runtime::Symbol;

namespace {

// Its intrinsic size is whatever a test sets in natural; left at NoIntrinsicMetric both ways,
// :auto comes out as 0 × 0 here and :scale has no ratio to work from.
class Picture : public View {
public:
    Size natural {View::NoIntrinsicMetric, View::NoIntrinsicMetric};
    Size intrinsicContentSize() const override { return natural; }
};

// A 100 × 50 element at the origin of a 600 × 400 superview.
struct Scene {
    // The 600 × 400 superview is the base that percentages and :full are taken from unless a full
    // value is passed.
    std::shared_ptr<View> superview = std::make_shared<View>(Rect {0, 0, 600, 400});
    std::shared_ptr<Picture> element = std::make_shared<Picture>();

    Scene()
    {
        // Each Scene registers the layout library with the runtime before anything is calculated.
        registerLibrary();
        element->setFrame({0, 0, 100, 50});
        // Adding the element to the superview is what lets percentages find a base;
        // PercentageErrors shows a lone view raising NoSuperviewError.
        superview->addSubview(element);
    }

    // full defaults to nil; the element's superview is then the base, and PercentageErrors shows a
    // passed view taking its place.
    Value calc(const char* dimension, const Value& amount, const Value& full = Value())
    {
        // The element is cast to View so the Value holds it as a plain View.
        return ViewCalculator::calculate(Value(std::static_pointer_cast<View>(element)), Symbol(dimension), amount, full);
    }
};

// A point is a two-item list, and a frame is a list of an origin point and a size point, the
// shapes the calculator returns.
Value point(Value x, Value y) { return Value::list({x, y}); }
Value frame(Value x, Value y, Value w, Value h) { return Value::list({point(x, y), point(w, h)}); }

TEST(Amount, PercentagesOfTheSuperview)
{
    Scene s;
    // The percentage is the number leading the text before % and the constant is the number
    // leading the text after it. So "10+50%" is 10% of 600 = 60, "-50%+10" is -300 + 10 = -290,
    // "0x10%+5" reads only the 0 and gives 5, and "\t25%" skips the tab to give 150.
    const std::pair<Value, std::int64_t> cases[] = {
        {"50%", 300},       {"50% - 10", 290},  {"50%-10", 290},   {"33%", 198},  {"12.5%", 75},
        {sym("full"), 600}, {"-50%+10", -290},  {"10+50%", 60},    {"abc%", 0},   {"50%+10px", 310},
        {"0x10%+5", 5},     {"inf%", 0},        {"nan% + 1", 1},   {"1e1%", 60},  {"\t25%", 150},
    };
    for (const auto& [amount, expected] : cases) {
        Value result = s.calc("width", amount);
        // Each result is an integer, even where the share is fractional, as 12.5% of 600 = 75 is.
        EXPECT_TRUE(result.isInteger()) << amount.inspect();
        EXPECT_EQ(result, Value(expected)) << amount.inspect();
    }
    EXPECT_EQ(s.calc("height", "50%"), Value(200));
    // At width 301, half is 150.5, and the case expects 151.
    s.superview->setFrame({0, 0, 301, 400});
    EXPECT_EQ(s.calc("width", "50%"), Value(151));
    // Anything else for a width passes unchanged.
    for (const Value& amount : {Value(42), Value(2.5), Value("10px"), sym("other"), Value()})
        EXPECT_EQ(s.calc("width", amount), amount) << amount.inspect();
    // A block passes through uncalled, like any other non-text amount.
    EXPECT_EQ(s.calc("width", Value::block([](runtime::Args) { return Value("50%"); })), Value("50%"));
}

TEST(Amount, ParsedTextsAreShared)
{
    registerLibrary();
    // Two texts that differ only in spaces are expected to give the same scan.
    EXPECT_EQ(Calculator::scan("50%+10"), Calculator::scan("50 % + 10"));
    // A text with no % has an integer factor of 0 and keeps its number as a double constant.
    auto plain = Calculator::scan("100");
    EXPECT_TRUE(plain->factor().isInteger());
    EXPECT_EQ(plain->factor(), Value(0));
    EXPECT_EQ(plain->constant(), Value(100.0));
    // The leading number may carry a sign and stop at a unit or trailing letters; hex, inf and nan
    // texts read as 0, "2e" as 2, and leading spaces are skipped.
    const std::pair<const char*, double> numbers[] = {
        {"10px", 10}, {"-10", -10}, {"+10", 10}, {"abc", 0}, {"", 0}, {"0x1A", 0}, {"inf", 0},
        {"nan", 0},   {"5.", 5},    {"1.5e2", 150}, {"2e", 2}, {"  7", 7},
    };
    for (auto [text, expected] : numbers)
        EXPECT_EQ(Calculator::leadingNumber(text), expected) << text;
}

TEST(Amount, PercentageErrors)
{
    registerLibrary();
    auto alone = std::make_shared<View>();
    Value element(alone);
    // The expected message holds the doubled percent sign exactly as written here.
    EXPECT_EQ(messageOf([&] { ViewCalculator::calculate(element, Symbol("width"), "50%"); }, "Trellis::NoSuperviewError"),
              "Cannot calculate 50%% of :width because view " + element.toText() + " has no superview.");
    // The superview is asked for before the dimension is checked.
    EXPECT_EQ(messageOf([&] { ViewCalculator::calculate(element, Symbol("x"), "50%"); }, "Trellis::NoSuperviewError"),
              "Cannot calculate 50%% of :x because view " + element.toText() + " has no superview.");
    // A passed full view replaces the missing superview as the base: 50% of its 200 width is 100.
    auto full = std::make_shared<View>(Rect {0, 0, 200, 100});
    EXPECT_EQ(ViewCalculator::calculate(element, Symbol("width"), "50%", Value(full)), Value(100));
    // Once a base exists, the dimension is checked, and x is refused.
    EXPECT_EQ(messageOf([&] { ViewCalculator::calculate(element, Symbol("x"), "50%", Value(full)); }, "RuntimeError"),
              "Unknown dimension x");
}

TEST(Amount, PointsSizesAndFrames)
{
    Scene s;
    struct Case {
        const char* dimension;
        Value amount;
        Value expected;
    };
    // With the 100 × 50 element in 600 × 400, :center as origin gives ((600-100)/2, (400-50)/2) =
    // (250.0, 175.0). A right of 100 with width 30 gives x = 70, and a bottom of 100 with height
    // 40 gives y = 60. Relative offsets move from the origin (0, 0); flipped turns down 5 into -5;
    // given both right 10 and left 3, the result is -3.
    const Case cases[] = {
        {"origin", sym("center"), point(250.0, 175.0)},
        {"center", sym("center"), point(300, 200)},
        {"frame", sym("center"), frame(250.0, 175.0, 100.0, 50.0)},
        {"frame", Value::list({point(10, "50%"), point("100%", 20)}), frame(10, 200, 600, 20)},
        {"frame", Value::list({10, 20, 30, 40}), frame(10, 20, 30, 40)},
        {"frame", Value::dictionary({{sym("x"), 10}, {sym("y"), 20}, {sym("w"), 30}, {sym("h"), 40}}),
         frame(10, 20, 30, 40)},
        {"frame",
         Value::dictionary({{sym("right"), 100}, {sym("bottom"), 100}, {sym("width"), 30}, {sym("height"), 40}}),
         frame(70.0, 60.0, 30, 40)},
        {"frame", Value::dictionary({{sym("center"), point(300, 200)}, {sym("size"), point(100, 50)}}),
         frame(250.0, 175.0, 100, 50)},
        {"frame", sym("full"), frame(0, 0, 600, 400)},
        {"size", sym("auto"), point(0.0, 0.0)},
        {"width", sym("auto"), Value(0.0)},
        {"origin", Value::dictionary({{sym("relative"), true}, {sym("right"), 10}, {sym("down"), 5}}), point(10.0, 5.0)},
        {"origin",
         Value::dictionary({{sym("relative"), true}, {sym("right"), 10}, {sym("down"), 5}, {sym("flipped"), true}}),
         point(10.0, -5.0)},
        {"origin", Value::dictionary({{sym("relative"), true}, {sym("right"), 10}, {sym("left"), 3}}), point(-3.0, 0.0)},
        {"origin", point(1, 2), point(1, 2)},
        {"size", point(3, 4), point(3, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.calc(c.dimension, c.amount), c.expected) << c.dimension << " " << c.amount.inspect();
    // A natural size of 200 × 50 is a 4 : 1 ratio, so a height of 100 scales the width to 400 and
    // a width of 80 scales the height to 20.
    s.element->natural = {200, 50};
    EXPECT_EQ(s.calc("size", Value::list({sym("scale"), 100})), point(400.0, 100));
    EXPECT_EQ(s.calc("size", Value::list({80, sym("scale")})), point(80, 20.0));
}

TEST(Amount, RefusedAmounts)
{
    Scene s;
    // A size may scale only one side from the other.
    EXPECT_EQ(messageOf([&] { s.calc("size", Value::list({sym("scale"), sym("scale")})); }, "RuntimeError"),
              "Either width or height can be :scale, but not both");
    // :center is a point and frame symbol, not a size symbol, so calculate_size names it as
    // unrecognized.
    EXPECT_EQ(messageOf([&] { s.calc("size", sym("center")); }, "RuntimeError"),
              "Unrecognized amount symbol :center in Trellis#calculate_size");
    EXPECT_EQ(messageOf([&] { s.calc("frame", sym("middle")); }, "RuntimeError"),
              "Unrecognized amount symbol :middle in Trellis#calculate_frame");
    // A frame list needs four numbers or two points; three items are refused.
    EXPECT_EQ(messageOf([&] { s.calc("frame", Value::list({1, 2, 3})); }, "RuntimeError"),
              "Don't know what to do with frame value [1, 2, 3]");
    // Without an intrinsic size there is no ratio to keep.
    EXPECT_THROW(s.calc("size", Value::list({sym("scale"), 100})), runtime::RuntimeError);
}

} // namespace

namespace {

// The steps of the three grammars, by name on the calculator groups and on
// Trellis::ViewCalculator at class level.
TEST(Amount, TheGrammarsStepsByName)
{
    Scene s;
    // The element is moved off the origin so relative and edge steps show offsets from (10, 20),
    // and given a 2 : 1 natural size for the :scale and :auto steps.
    s.element->setFrame({10, 20, 100, 50});
    s.element->natural = {40, 20};
    auto& rt = runtime::Runtime::instance();
    // self() is the class object, so each send reaches a class-level method.
    Value calculator = rt.classNamed("Trellis::ViewCalculator").self();
    Value element(std::static_pointer_cast<View>(s.element));
    Value none;
    auto hash = [](std::initializer_list<std::pair<Value, Value>> entries) { return Value::dictionary(entries); };
    struct Case {
        const char* name;
        std::vector<Value> args;
        Value expected;
    };
    // Centering a passed 20 × 10 size gives ((600-20)/2, (400-10)/2) = (290.0, 195.0). A right of
    // 600 puts x at 600 - 100 = 500 and keeps y at 20. The element's center (10+50, 20+25) = (60,
    // 45) leads the relative result. Scaling 30 by 2 : 1 gives 60, and "50%" of 600 = 300 halves
    // to 150.
    const std::vector<Case> cases = {
        {"calculate_origin", {element, sym("origin"), sym("center")}, point(250.0, 175.0)},
        {"calculate_origin", {element, sym("origin"), sym("center"), point(20, 10)}, point(290.0, 195.0)},
        {"calculate_from_center", {element, sym("center"), none, none}, point(300, 200)},
        {"calculate_from_hash_array", {element, sym("origin"), point("50%", 5), none, none}, point(300, 5)},
        {"calculate_from_hash_array", {element, sym("origin"), hash({{sym("right"), 600}}), none, none}, point(500.0, 20.0)},
        {"calculate_from_hash", {element, sym("origin"), hash({{sym("relative"), true}, {sym("up"), 5}})},
         Value::list({10.0, 20.0, 0, -5})},
        {"calculate_relative_from_hash", {element, sym("center"), hash({{sym("down"), 5}, {sym("flipped"), true}})},
         Value::list({60.0, 45.0, 0, -5})},
        {"calculate_absolute_from_hash", {element, sym("origin"), hash({{sym("bottom"), 300}, {sym("left"), 7}}), point(100, 50)},
         Value::list({7, 300, none, -50.0})},
        {"calculate_size", {element, sym("auto")}, point(40.0, 20.0)},
        {"calculate_size_from_multiple", {element, hash({{sym("w"), "50%"}}), none}, point(300, 50.0)},
        {"resolve_width_and_height", {element, hash({{sym("height"), 9}})}, point(100.0, 9)},
        {"resolve_width_and_height", {element, point(sym("scale"), 30)}, point(sym("scale"), 30)},
        {"calculate_scaled_width_height", {sym("scale"), 30, element}, point(60.0, 30)},
        {"calculate_scaled_width_height", {"50%", sym("scale"), element}, point(300, 150.0)},
        {"calculate_frame", {element, sym("full")}, frame(0, 0, 600, 400)},
        {"calculate_frame_from_symbol", {element, sym("center"), none}, frame(250.0, 175.0, 100.0, 50.0)},
        {"calculate_frame_from_array", {element, Value::list({1, 2, 3, 4}), none}, frame(1, 2, 3, 4)},
        {"calculate_frame_from_hash", {element, hash({{sym("center"), point(300, 200)}, {sym("size"), point(100, 50)}}), none},
         frame(250.0, 175.0, 100, 50)},
    };
    for (const Case& c : cases) {
        // Args views the vector's storage, which outlives the send.
        runtime::Args args(c.args.data(), c.args.size());
        EXPECT_EQ(calculator.send(Symbol(c.name), args), c.expected) << c.name;
    }
    // The groups are modules whose operations a class takes by including them.
    runtime::Class& user = rt.defineClass("AmountGrammarUser");
    user.include(rt.moduleNamed("Trellis::SizeCalculator"));
    EXPECT_EQ(user.newInstance().send(Symbol("calculate_size"), {element, sym("full")}), point(600, 400));

    // The steps raise on their own, without calculate in front: two :scale sides, a :left frame
    // symbol, a three-item frame, and a list where calculate_from_hash wants a dictionary, which
    // is a TypeError.
    EXPECT_THROW(calculator.send(Symbol("calculate_scaled_width_height"), {sym("scale"), sym("scale"), element}), runtime::RuntimeError);
    EXPECT_THROW(calculator.send(Symbol("calculate_frame_from_symbol"), {element, sym("left")}), runtime::RuntimeError);
    EXPECT_THROW(calculator.send(Symbol("calculate_frame_from_array"), {element, Value::list({1, 2, 3})}), runtime::RuntimeError);
    EXPECT_THROW(calculator.send(Symbol("calculate_from_hash"), {element, sym("origin"), point(1, 2)}), runtime::TypeError);
}

} // namespace

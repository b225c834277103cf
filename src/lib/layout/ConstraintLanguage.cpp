/*
 * Builds the named operations of the constraints vocabulary once and looks them up by name.
 * perform checks the style-code arguments and hands a family operation to target_constraint and a
 * relative placement to placement. Both make a constraint for the target's view, give it its
 * value, add it to the target and answer it. The operation table is a function-local static vector
 * that never changes after it is built, so the name map can keep views and pointers into it. A
 * `:scale` value becomes a ratio to the view's own other dimension, taken from its intrinsic size.
 */
#include "lib/layout/ConstraintLanguage.h"

#include <unordered_map>

#include "lib/layout/ConstraintsTarget.h"
#include "lib/layout/PointConstraint.h"
#include "lib/layout/SizeConstraint.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/RuntimeError.h"

namespace qw::layout {

namespace {

// One base name and what it makes. `aliases` get the base form only and `boundAliases` the
// `min_`/`max_` forms, so `width` yields `w` but no `min_w`.
struct Family {
    const char* name;
    std::vector<const char*> aliases;
    // Aliases of the `min_`/`max_` forms: min_x, min_y, min_origin and their max_ twins.
    std::vector<const char*> boundAliases;
    ConstraintLanguage::Kind kind;
    Value attribute;
};

using qw::runtime::sym;
// A two-symbol list, the attribute form a point constraint takes.
Value pair(const char* a, const char* b) { return Value::list({sym(a), sym(b)}); }

std::vector<ConstraintLanguage::Operation> buildOperations()
{
    using K = ConstraintLanguage::Kind;
    const Family families[] = {
        {"left", {"x"}, {"x"}, K::Single, sym("left")},
        {"leading", {}, {}, K::Single, sym("leading")},
        {"center_x", {}, {}, K::Single, sym("center_x")},
        {"right", {}, {}, K::Single, sym("right")},
        {"trailing", {}, {}, K::Single, sym("trailing")},
        {"top", {"y"}, {"y"}, K::Single, sym("top")},
        {"center_y", {}, {}, K::Single, sym("center_y")},
        {"bottom", {}, {}, K::Single, sym("bottom")},
        {"baseline", {}, {}, K::Single, sym("baseline")},
        {"width", {"w"}, {}, K::Single, sym("width")},
        {"height", {"h"}, {}, K::Single, sym("height")},
        {"size", {}, {}, K::Size, sym("size")},
        {"center", {}, {}, K::Point, pair("center_x", "center_y")},
        {"top_left", {"origin"}, {"origin"}, K::Point, pair("left", "top")},
        {"top_right", {}, {}, K::Point, pair("right", "top")},
        {"bottom_left", {}, {}, K::Point, pair("left", "bottom")},
        {"bottom_right", {}, {}, K::Point, pair("right", "bottom")},
    };
    std::vector<ConstraintLanguage::Operation> operations;
    // Kind and attribute come from the family; a nil relationship marks a base form whose
    // arguments choose the relationship.
    auto add = [&](std::string name, const Family& family, const char* relationship) {
        operations.push_back({std::move(name), family.kind, family.attribute,
                              relationship ? sym(relationship) : Value(), Value(), std::string()});
    };
    // For `left` this adds left, x, min_left, min_x, max_left and max_x, six operations; for
    // `width` only width, w, min_width and max_width.
    for (const Family& family : families) {
        add(family.name, family, nullptr);
        for (const char* alias : family.aliases)
            add(alias, family, nullptr);
        for (const char* bound : {"min_", "max_"}) {
            // "min_" has 'i' at index 1 and "max_" has 'a', so min_ means at least (gte) and max_
            // at most (lte).
            const char* relationship = bound[1] == 'i' ? "gte" : "lte";
            add(std::string(bound) + family.name, family, relationship);
            for (const char* alias : family.boundAliases)
                add(std::string(bound) + alias, family, relationship);
        }
    }
    struct Placement {
        const char* name;
        const char* alias;
        const char* edge;
        const char* otherEdge;
    };
    // `edge` belongs to the constrained view and `otherEdge` to the item, so `above` sets this
    // view's bottom equal to the item's top. An alias keeps the base name for error messages, e.g.
    // `left_of` reports `before`.
    const Placement placements[] = {
        {"above", nullptr, "bottom", "top"},
        {"below", nullptr, "top", "bottom"},
        {"before", "left_of", "right", "left"},
        {"after", "right_of", "left", "right"},
    };
    for (const Placement& placement : placements) {
        operations.push_back({placement.name, K::Placement, sym(placement.edge), Value(), sym(placement.otherEdge),
                              placement.name});
        if (placement.alias)
            operations.push_back({placement.alias, K::Placement, sym(placement.edge), Value(),
                                  sym(placement.otherEdge), placement.name});
    }
    return operations;
}

void expectArguments(runtime::Args args, std::size_t min, std::size_t max)
{
    if (args.size() >= min && args.size() <= max)
        return;
    // Gives "expected 1" when min equals max and "expected 0..2" otherwise.
    std::string expected = min == max ? std::to_string(min) : std::to_string(min) + ".." + std::to_string(max);
    throw runtime::ArgumentError("wrong number of arguments (given " + std::to_string(args.size()) + ", expected "
                                 + expected + ")");
}

// What the view reports as its natural size, with 0 for a dimension it has none of.
platform::Size intrinsicSize(const platform::View& view)
{
    // A dimension without a metric becomes 0, which applyScale then rejects as a divisor.
    platform::Size size = view.intrinsicContentSize();
    if (size.width == platform::View::NoIntrinsicMetric)
        size.width = 0;
    if (size.height == platform::View::NoIntrinsicMetric)
        size.height = 0;
    return size;
}

// `scale`: the width (height) follows the view's own height (width) in the proportion of
// its intrinsic size, read once.
void applyScale(Constraint& constraint, const platform::View& view, const Value& attribute)
{
    // Only the single `width` and `height` symbols qualify, so a `size` pair or any other
    // attribute raises.
    bool width = attribute.isSymbol() && attribute.asSymbol() == runtime::Symbol("width");
    bool height = attribute.isSymbol() && attribute.asSymbol() == runtime::Symbol("height");
    if (!width && !height)
        throw runtime::RuntimeError("Cannot apply :scale relationship to " + attribute.toText());
    platform::Size size = intrinsicSize(view);
    // With intrinsic size 200×100, width gets 200 / 100, i.e. self.height × 2.0, and height gets
    // 100 / 200, i.e. self.width × 0.5.
    double divisor = width ? size.height : size.width;
    if (divisor == 0)
        throw runtime::RuntimeError("Cannot apply :scale relationship to " + attribute.toText()
                                    + " of a view without an intrinsic " + (width ? "height" : "width"));
    // equals keeps a `min_`/`max_` relationship already set and chooses `equal` when none was.
    constraint.equals(sym("self"), sym(width ? "height" : "width"));
    constraint.times(Value((width ? size.width : size.height) / divisor));
}

} // namespace

const std::vector<ConstraintLanguage::Operation>& ConstraintLanguage::operations()
{
    static const std::vector<Operation> all = buildOperations();
    return all;
}

const ConstraintLanguage::Operation* ConstraintLanguage::find(std::string_view name)
{
    // Built once from the static vector, whose names outlive the map's string_view keys; emplace
    // keeps the first entry for a repeated name.
    static const std::unordered_map<std::string_view, const Operation*> byName = [] {
        std::unordered_map<std::string_view, const Operation*> map;
        for (const Operation& operation : operations())
            map.emplace(operation.name, &operation);
        return map;
    }();
    auto it = byName.find(name);
    // Null for a name that is not in the vocabulary.
    return it == byName.end() ? nullptr : it->second;
}

std::shared_ptr<Constraint> ConstraintLanguage::perform(ConstraintsTarget& target, const Operation& operation,
                                                        runtime::Args args)
{
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value(); };
    if (operation.kind == Kind::Placement) {
        // A placement takes exactly one argument, the other item.
        expectArguments(args, 1, 1);
        return placement(target, operation, args[0]);
    }
    // The base form's arguments are (value, relationship), passed to target_constraint in swapped
    // order; `width(100, :gte)` gives width ≥ 100. With no arguments, the constraint has a nil
    // relationship and no value.
    if (operation.relationship.isNil()) {
        expectArguments(args, 0, 2);
        return target_constraint(target, operation.kind, operation.attribute, arg(1), arg(0));
    }
    // A `min_`/`max_` form fixes the relationship, so only the value may be given.
    expectArguments(args, 0, 1);
    return target_constraint(target, operation.kind, operation.attribute, operation.relationship, arg(0));
}

std::shared_ptr<Constraint> ConstraintLanguage::target_constraint(ConstraintsTarget& target, Kind kind,
                                                                  const Value& attribute, const Value& relationship,
                                                                  const Value& value)
{
    Value view = target.view() ? Value(target.view()) : Value();
    std::shared_ptr<Constraint> constraint;
    switch (kind) {
    case Kind::Size:
        constraint = SizeConstraint::make(view, attribute, relationship);
        break;
    case Kind::Point:
        constraint = PointConstraint::make(view, attribute, relationship);
        break;
    default:
        constraint = Constraint::make(view, attribute, relationship);
        break;
    }
    // `:scale` needs the view's intrinsic size, so it fails on a target without a view.
    if (value.isSymbol() && value.asSymbol() == runtime::Symbol("scale")) {
        if (!target.view())
            throw runtime::RuntimeError("Cannot apply :scale relationship without a view");
        applyScale(*constraint, *target.view(), attribute);
    } else if (value.truthy()) {
        constraint->equals(value);
    }
    // The constraint the target holds is the one answered, so later chained calls on the answer
    // change it too.
    target.add_constraints({constraint});
    return constraint;
}

std::shared_ptr<Constraint> ConstraintLanguage::placement(ConstraintsTarget& target, const Operation& operation,
                                                          const Value& item)
{
    // Nil or false cannot be the other item; the message uses the base placement name.
    if (!item.truthy())
        throw runtime::ArgumentError("`" + item.inspect() + "` is not a valid target for making a `"
                                     + operation.placementName + "` constraint.");
    Value view = target.view() ? Value(target.view()) : Value();
    // The relationship is always `equal`, e.g. `below(:header)` makes this view's top equal to the
    // header's bottom.
    auto constraint = Constraint::make(view, operation.attribute, sym("equal"));
    constraint->equals(item, operation.otherAttribute);
    target.add_constraints({constraint});
    return constraint;
}

} // namespace qw::layout

#include "lib/layout/PointConstraint.h"

#include "lib/layout/InvalidAttributeError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::layout {

namespace {

const CompoundConstraint::Keys& xKeys()
{
    static const CompoundConstraint::Keys keys {{"x", 1}};
    return keys;
}

const CompoundConstraint::Keys& yKeys()
{
    static const CompoundConstraint::Keys keys {{"y", 1}};
    return keys;
}

// Directions for moving a point: right and up add, left and down subtract.
const CompoundConstraint::Keys& horizontalMoves()
{
    static const CompoundConstraint::Keys keys {{"x", 1}, {"right", 1}, {"left", -1}};
    return keys;
}

const CompoundConstraint::Keys& verticalMoves()
{
    static const CompoundConstraint::Keys keys {{"y", 1}, {"up", 1}, {"down", -1}};
    return keys;
}

} // namespace

runtime::Class& PointConstraint::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::PointConstraint", &CompoundConstraint::classObject());
    return type;
}

std::shared_ptr<PointConstraint> PointConstraint::make(Value target, Value attributes, Value relationship)
{
    return std::make_shared<PointConstraint>(classObject(), std::move(target), std::move(attributes),
                                             std::move(relationship));
}

PointConstraint::PointConstraint(runtime::Class& cls, Value target, Value attributes, Value relationship)
    : CompoundConstraint(cls, std::move(target), std::move(attributes), std::move(relationship))
{
}

void PointConstraint::setConstant(Value constant)
{
    constantField() = pairFrom(constant, xKeys(), yKeys(), Value(0));
    // Both attributes of a point are positions: without a second item they are measured
    // from the superview.
    if (!relativeTo().truthy())
        setRelativeTo(Value::symbol("superview"));
    updateConstraint();
}

void PointConstraint::setMultiplier(Value multiplier)
{
    multiplierField() = pairFrom(multiplier, xKeys(), yKeys(), Value(1));
    updateConstraint();
}

Constraint& PointConstraint::plus(const Value& amount)
{
    combine(constantField(), amount, Operation::Add, horizontalMoves(), verticalMoves());
    updateConstraint();
    return *this;
}

Constraint& PointConstraint::minus(const Value& amount)
{
    combine(constantField(), amount, Operation::Subtract, horizontalMoves(), verticalMoves());
    updateConstraint();
    return *this;
}

Constraint& PointConstraint::times(const Value& factor)
{
    combine(multiplierField(), factor, Operation::Multiply, xKeys(), yKeys());
    updateConstraint();
    return *this;
}

Constraint& PointConstraint::dividedBy(const Value& divisor)
{
    combine(multiplierField(), divisor, Operation::Divide, xKeys(), yKeys());
    updateConstraint();
    return *this;
}

const Constraint::PlatformConstraints& PointConstraint::resolveAll(const Value& layout,
                                                                   const std::shared_ptr<platform::View>& view)
{
    if (isResolved())
        return resolved();
    const Value& pair = attribute();
    if (!pair.isList() || pair.asList().size() != 2)
        throw InvalidAttributeError("Unsupported attribute " + pair.inspect());
    Value first = pair.asList()[0], second = pair.asList()[1];
    return resolvePair(layout, view, first, second);
}

} // namespace qw::layout

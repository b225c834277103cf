#include "lib/layout/SizeConstraint.h"

#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

namespace qw::layout {

namespace {

const CompoundConstraint::Keys& widthKeys()
{
    static const CompoundConstraint::Keys keys {{"w", 1}, {"width", 1}};
    return keys;
}

const CompoundConstraint::Keys& heightKeys()
{
    static const CompoundConstraint::Keys keys {{"h", 1}, {"height", 1}};
    return keys;
}

Value widthAndHeight() { return Value::list({Value::symbol("width"), Value::symbol("height")}); }

} // namespace

runtime::Class& SizeConstraint::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::SizeConstraint", &CompoundConstraint::classObject());
    return type;
}

std::shared_ptr<SizeConstraint> SizeConstraint::make(Value target, Value attribute, Value relationship)
{
    return std::make_shared<SizeConstraint>(classObject(), std::move(target), std::move(attribute),
                                            std::move(relationship));
}

SizeConstraint::SizeConstraint(runtime::Class& cls, Value target, Value attribute, Value relationship)
    : CompoundConstraint(cls, std::move(target), std::move(attribute), std::move(relationship))
{
    setAttributeField(widthAndHeight());
    setAttribute2Field(widthAndHeight());
}

void SizeConstraint::initialize(Value target, Value attribute, Value relationship)
{
    CompoundConstraint::initialize(std::move(target), std::move(attribute), std::move(relationship));
    setAttributeField(widthAndHeight());
    setAttribute2Field(widthAndHeight());
}

void SizeConstraint::setAttribute(Value)
{
    throw runtime::NoMethodError("undefined method `attribute=' for " + runtime::Runtime::instance().describeReceiver(self()),
                                 Value::symbol("attribute="));
}

void SizeConstraint::setAttribute2(Value)
{
    throw runtime::NoMethodError("undefined method `attribute2=' for " + runtime::Runtime::instance().describeReceiver(self()),
                                 Value::symbol("attribute2="));
}

void SizeConstraint::setConstant(Value constant)
{
    constantField() = pairFrom(constant, widthKeys(), heightKeys(), Value(0));
    updateConstraint();
}

void SizeConstraint::setMultiplier(Value multiplier)
{
    multiplierField() = pairFrom(multiplier, widthKeys(), heightKeys(), Value(1));
    updateConstraint();
}

Constraint& SizeConstraint::plus(const Value& amount)
{
    combine(constantField(), amount, Operation::Add, widthKeys(), heightKeys());
    updateConstraint();
    return *this;
}

Constraint& SizeConstraint::minus(const Value& amount)
{
    combine(constantField(), amount, Operation::Subtract, widthKeys(), heightKeys());
    updateConstraint();
    return *this;
}

Constraint& SizeConstraint::times(const Value& factor)
{
    combine(multiplierField(), factor, Operation::Multiply, widthKeys(), heightKeys());
    updateConstraint();
    return *this;
}

Constraint& SizeConstraint::dividedBy(const Value& divisor)
{
    combine(multiplierField(), divisor, Operation::Divide, widthKeys(), heightKeys());
    updateConstraint();
    return *this;
}

const Constraint::PlatformConstraints& SizeConstraint::resolveAll(const Value& layout,
                                                                  const std::shared_ptr<platform::View>& view)
{
    return resolvePair(layout, view, Value::symbol("width"), Value::symbol("height"));
}

} // namespace qw::layout

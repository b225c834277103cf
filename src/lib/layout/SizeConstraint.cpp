/*
 * Defines the Trellis class for a constraint on width and height together, built on
 * CompoundConstraint. Both the constructor and initialize run the base setup first and then set
 * both attribute fields to the list of width and height. The two attribute setters raise a
 * missing-method error instead of assigning. Resolution hands both names to the base class's pair
 * resolution.
 */
#include "lib/layout/SizeConstraint.h"

#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

namespace qw::layout {

namespace {

const CompoundConstraint::PairKeys& sizeKeys()
{
    // Holds four key groups: width, height, width, height. The static is built on the first call
    // and shared by every SizeConstraint.
    static const CompoundConstraint::PairKeys keys {{{"w", 1}, {"width", 1}}, {{"h", 1}, {"height", 1}},
                                                    {{"w", 1}, {"width", 1}}, {{"h", 1}, {"height", 1}}};
    return keys;
}

// Builds a new list on each call, so the two fields are not handed one shared list value.
Value widthAndHeight() { return Value::list({Value::symbol("width"), Value::symbol("height")}); }

} // namespace

runtime::Class& SizeConstraint::classObject()
{
    // Defined with the runtime on first use, under CompoundConstraint's class. Later calls return
    // that same class.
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
    : CompoundConstraint(cls, std::move(target), std::move(attribute), std::move(relationship), sizeKeys())
{
    // Set after the base constructor has run, so whatever attribute was passed in, both fields end
    // up as width and height.
    setAttributeField(widthAndHeight());
    setAttribute2Field(widthAndHeight());
}

void SizeConstraint::initialize(Value target, Value attribute, Value relationship)
{
    CompoundConstraint::initialize(std::move(target), std::move(attribute), std::move(relationship));
    // Repeated after the base initialize for the same reason as in the constructor.
    setAttributeField(widthAndHeight());
    setAttribute2Field(widthAndHeight());
}

void SizeConstraint::setAttribute(Value)
{
    // The message names the receiver through the runtime's description of it, and the error
    // carries the setter's symbol.
    throw runtime::NoMethodError("undefined method `attribute=' for " + runtime::Runtime::instance().describeReceiver(self()),
                                 Value::symbol("attribute="));
}

void SizeConstraint::setAttribute2(Value)
{
    throw runtime::NoMethodError("undefined method `attribute2=' for " + runtime::Runtime::instance().describeReceiver(self()),
                                 Value::symbol("attribute2="));
}

const Constraint::PlatformConstraints& SizeConstraint::resolveAll(const Value& layout,
                                                                  const std::shared_ptr<platform::View>& view)
{
    // Resolution always uses width and height as the pair's two attribute names.
    return resolvePair(layout, view, Value::symbol("width"), Value::symbol("height"));
}

} // namespace qw::layout

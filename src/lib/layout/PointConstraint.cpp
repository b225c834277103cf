/*
 * Defines the constraint for a pair of position attributes as a CompoundConstraint built with
 * point keys. Setting the constant fills in a missing second item. Resolving checks that the
 * attribute is a two-entry list and hands both entries to resolvePair.
 */
#include "lib/layout/PointConstraint.h"

#include "lib/layout/InvalidAttributeError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::layout {

namespace {

// Directions for moving a point: right and up add, left and down subtract.
const CompoundConstraint::PairKeys& pointKeys()
{
    // Each key comes with a sign. In the last two groups, `right` and `up` count +1 and `left` and
    // `down` count −1, so {left: 5} moves x by −5.
    static const CompoundConstraint::PairKeys keys {
        {{"x", 1}}, {{"y", 1}}, {{"x", 1}, {"right", 1}, {"left", -1}}, {{"y", 1}, {"up", 1}, {"down", -1}}};
    return keys;
}

} // namespace

runtime::Class& PointConstraint::classObject()
{
    // Registered as a subclass of CompoundConstraint's class, so a subclass test against either
    // class matches it.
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
    : CompoundConstraint(cls, std::move(target), std::move(attributes), std::move(relationship), pointKeys())
{
}

void PointConstraint::setConstant(Value constant)
{
    // Both attributes of a point are positions: without a second item they are measured
    // from the superview.
    if (!relativeTo().truthy())
        setRelativeTo(Value::symbol("superview"));
    CompoundConstraint::setConstant(std::move(constant));
}

const Constraint::PlatformConstraints& PointConstraint::resolveAll(const Value& layout,
                                                                   const std::shared_ptr<platform::View>& view)
{
    // Once resolved, a call returns the cached constraints without checking the attribute again.
    if (isResolved())
        return resolved();
    const Value& pair = attribute();
    // Anything but a two-entry list, such as a lone :left, raises InvalidAttributeError naming it.
    if (!pair.isList() || pair.asList().size() != 2)
        throw InvalidAttributeError("Unsupported attribute " + pair.inspect());
    Value first = pair.asList()[0], second = pair.asList()[1];
    return resolvePair(layout, view, first, second);
}

} // namespace qw::layout

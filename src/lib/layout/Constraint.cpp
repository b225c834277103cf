/*
 * Implements a single layout constraint that is built up by chained calls and resolved into one
 * platform constraint. The fluent methods (equals, lte, gte, is with the comparison operators, of,
 * times, plus and the rest) fill in the target, attributes, relationship, relative item,
 * multiplier and constant. `setValue` decides whether a value is a constant, a percentage text
 * read by Calculator, or a relative item. `resolveAll` turns symbols into platform numbers through
 * the lookup tables, finds views with `viewLookup` and caches the result. After that, constant
 * changes are pushed by `updateConstraint`.
 */
#include "lib/layout/Constraint.h"

#include <cmath>
#include <utility>

#include "lib/layout/Calculator.h"
#include "lib/layout/InvalidAttributeError.h"
#include "lib/layout/InvalidPriorityError.h"
#include "lib/layout/InvalidRelationshipError.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::layout {

using platform::LayoutAttribute;
using platform::LayoutRelation;
using platform::View;
using runtime::Symbol;

namespace {

struct Name {
    const char* name;
    std::int64_t value;
};

// Named priorities map to platform priority numbers; `priorityLookup` lets integers bypass the
// table.
constexpr Name kPriorities[] = {{"required", 1000}, {"high", 750}, {"medium", 500}, {"low", 250}};

constexpr Name kRelationships[] = {
    {"equal", static_cast<std::int64_t>(LayoutRelation::Equal)},
    {"lte", static_cast<std::int64_t>(LayoutRelation::LessThanOrEqual)},
    {"gte", static_cast<std::int64_t>(LayoutRelation::GreaterThanOrEqual)},
};

// Maps attribute names to platform attribute numbers. `attributeReverse` maps numbers back, and
// any number not listed becomes `none`.
constexpr Name kAttributes[] = {
    {"none", static_cast<std::int64_t>(LayoutAttribute::NotAnAttribute)},
    {"left", static_cast<std::int64_t>(LayoutAttribute::Left)},
    {"right", static_cast<std::int64_t>(LayoutAttribute::Right)},
    {"top", static_cast<std::int64_t>(LayoutAttribute::Top)},
    {"bottom", static_cast<std::int64_t>(LayoutAttribute::Bottom)},
    {"leading", static_cast<std::int64_t>(LayoutAttribute::Leading)},
    {"trailing", static_cast<std::int64_t>(LayoutAttribute::Trailing)},
    {"width", static_cast<std::int64_t>(LayoutAttribute::Width)},
    {"height", static_cast<std::int64_t>(LayoutAttribute::Height)},
    {"center_x", static_cast<std::int64_t>(LayoutAttribute::CenterX)},
    {"center_y", static_cast<std::int64_t>(LayoutAttribute::CenterY)},
    {"baseline", static_cast<std::int64_t>(LayoutAttribute::Baseline)},
};

// Answers empty for non-symbols and unknown names; each caller turns that into its own error type.
template <std::size_t N>
std::optional<std::int64_t> lookup(const Name (&table)[N], const Value& name)
{
    if (!name.isSymbol())
        return std::nullopt;
    for (const auto& entry : table)
        if (name.asSymbol() == Symbol(entry.name))
            return entry.value;
    return std::nullopt;
}

// Only integers are mapped back, and the first entry with that number wins.
template <std::size_t N>
std::optional<Value> reverse(const Name (&table)[N], const Value& value)
{
    if (value.isInteger())
        for (const auto& entry : table)
            if (entry.value == value.asInteger())
                return Value::symbol(entry.name);
    return std::nullopt;
}

bool isMissing(const Value& v) { return !v.truthy(); }

// The number a single platform constraint takes as its constant or multiplier.
double numberFor(const Value& value, const char* what)
{
    // Lists (the pairs of compound constraints), texts and nil all throw TypeError here.
    if (!value.isNumber())
        throw runtime::TypeError(std::string("a single layout constraint needs a number as its ") + what + ", not "
                                 + value.inspect() + " (only sizes and points take pairs)");
    return value.asFloat();
}

} // namespace

runtime::Class& Constraint::classObject()
{
    static runtime::Class& type = []() -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Trellis");
        return rt.defineClass("Trellis::Constraint");
    }();
    return type;
}

std::shared_ptr<Constraint> Constraint::make(Value target, Value attribute, Value relationship)
{
    return std::make_shared<Constraint>(classObject(), std::move(target), std::move(attribute), std::move(relationship));
}

// The attribute is copied into both attributes, so by default the constraint relates the same
// attribute on both items.
Constraint::Constraint(runtime::Class& cls, Value target, Value attribute, Value relationship)
    : runtime::Object(cls)
    , m_target(std::move(target))
    , m_attribute(attribute)
    , m_relationship(std::move(relationship))
    , m_attribute2(std::move(attribute))
{
}

// Resets the same four fields as the constructor; multiplier, constant, relative item and any
// resolution are left as they were.
void Constraint::initialize(Value target, Value attribute, Value relationship)
{
    m_target = std::move(target);
    m_attribute = attribute;
    m_attribute2 = std::move(attribute);
    m_relationship = std::move(relationship);
}

void Constraint::setAttribute(Value attribute) { m_attribute = std::move(attribute); }

void Constraint::setAttribute2(Value attribute) { m_attribute2 = std::move(attribute); }

void Constraint::setMultiplier(Value multiplier)
{
    m_multiplier = std::move(multiplier);
    updateConstraint();
}

void Constraint::setConstant(Value constant)
{
    m_constant = std::move(constant);
    // A position attribute given only a constant is taken relative to the superview, so left == 10
    // means 10 from the superview's left. A relative item set earlier is kept, and an unknown
    // attribute throws InvalidAttributeError.
    if (isPosition(attributeLookup(m_attribute)) && isMissing(m_relativeTo))
        m_relativeTo = Value::symbol("superview");
    updateConstraint();
}

Constraint& Constraint::setValue(const Value& value, const Value& secondAttribute)
{
    // The order of checks matters: constants first, then percentage texts, and anything else
    // becomes the relative item.
    if (isConstant(value)) {
        setConstant(value);
    } else if (calculate(value)) {
        // For example, "50%+10" sets multiplier 0.5 and constant 10. A falsy constant is replaced
        // by 0, so `setConstant` always receives a value.
        auto amount = Calculator::scan(value.asText());
        setMultiplier(amount->factor());
        Value constant = amount->constant();
        setConstant(constant.truthy() ? constant : Value(0));
    } else {
        m_relativeTo = value;
        if (!secondAttribute.isNil())
            setAttribute2(secondAttribute);
    }
    // Every value given ends comparison mode. After `is`, which sets the flag again, one
    // comparison operator uses it, and a later == falls back to identity.
    m_compareFlag = false;
    return *this;
}

Constraint& Constraint::equals(const Value& value, const Value& secondAttribute)
{
    // `equals` keeps any existing relationship, so a relationship set earlier to lte stays lte;
    // only `lte` and `gte` overwrite it.
    if (isMissing(m_relationship))
        m_relationship = Value::symbol("equal");
    return setValue(value, secondAttribute);
}

Constraint& Constraint::lte(const Value& value, const Value& secondAttribute)
{
    m_relationship = Value::symbol("lte");
    return setValue(value, secondAttribute);
}

Constraint& Constraint::gte(const Value& value, const Value& secondAttribute)
{
    m_relationship = Value::symbol("gte");
    return setValue(value, secondAttribute);
}

Constraint& Constraint::is(const Value& value)
{
    // `is` with a falsy value only enters comparison mode and waits for ==, >= or <=.
    if (value.truthy())
        equals(value);
    m_compareFlag = true;
    return *this;
}

Value Constraint::compareEqual(const Value& value)
{
    // Outside comparison mode, == tests whether the value is this very object and answers a
    // boolean value.
    if (!m_compareFlag)
        return Value(value.isObject() && value.objectPointer().get() == this);
    equals(value);
    return self();
}

Constraint& Constraint::compareAtLeast(const Value& value)
{
    if (!m_compareFlag)
        throw runtime::NoMethodError(
            "undefined method `>=' for " + runtime::Runtime::instance().describeReceiver(self()), Value::symbol(">="));
    // A preset relationship other than gte is rejected; a missing relationship or gte proceeds,
    // and an unknown one makes `relationshipLookup` throw.
    if (!isMissing(m_relationship)
        && relationshipLookup(m_relationship).asInteger() != static_cast<std::int64_t>(LayoutRelation::GreaterThanOrEqual))
        throw InvalidRelationshipError("You cannot use `.is >=` on a constraint that is already defined as "
                                       + m_relationship.toText());
    return gte(value);
}

Constraint& Constraint::compareAtMost(const Value& value)
{
    if (!m_compareFlag)
        throw runtime::NoMethodError(
            "undefined method `<=' for " + runtime::Runtime::instance().describeReceiver(self()), Value::symbol("<="));
    if (!isMissing(m_relationship)
        && relationshipLookup(m_relationship).asInteger() != static_cast<std::int64_t>(LayoutRelation::LessThanOrEqual))
        throw InvalidRelationshipError("You cannot use `.is <=` on a constraint that is already defined as "
                                       + m_relationship.toText());
    return lte(value);
}

Constraint& Constraint::of(const Value& item, const Value& secondAttribute)
{
    m_relativeTo = item;
    if (!secondAttribute.isNil())
        setAttribute2(secondAttribute);
    return *this;
}

Constraint& Constraint::times(const Value& factor)
{
    setMultiplier(m_multiplier * factor);
    return *this;
}

// A zero divisor gives an infinite factor under floating-point division.
Constraint& Constraint::dividedBy(const Value& divisor) { return times(Value(1.0 / divisor.asFloat())); }

Constraint& Constraint::plus(const Value& amount)
{
    // Without a relationship the amount counts the other way round.
    Value signedAmount = isMissing(m_relationship) ? -amount : amount;
    // For example, with no relationship yet and constant 0, plus(10) stores -10; with `equal` set
    // it stores 10.
    setConstant(m_constant + signedAmount);
    return *this;
}

// With no relationship set the sign flips twice, so minus(10) on constant 0 stores +10.
Constraint& Constraint::minus(const Value& amount) { return plus(-amount); }

Value Constraint::updateConstraint()
{
    // An unresolved constraint only keeps the value, and `resolveAll` reads it later.
    if (!m_resolved)
        return Value();
    // Only the first platform constraint is updated; a non-number constant throws TypeError.
    m_resolved->front()->setConstant(numberFor(m_constant, "constant"));
    return m_constant;
}

const Constraint::PlatformConstraints& Constraint::resolved() const
{
    // Before resolution an empty static list is answered, so callers can always take a reference.
    static const PlatformConstraints none;
    return m_resolved ? *m_resolved : none;
}

Constraint::ResolvedItems Constraint::resolveItems(const Value& layout, const std::shared_ptr<View>& view) const
{
    ResolvedItems items;
    // The target must resolve to a view. The relative item may be missing, which leaves no second
    // item (as for a fixed width), but an item that is given and finds no view throws.
    items.first = viewLookup(layout, view, m_target);
    if (!items.first)
        throw runtime::ArgumentError("no view to constrain for " + m_target.inspect());
    items.second = viewLookup(layout, view, m_relativeTo);
    if (!items.second && m_relativeTo.truthy())
        throw runtime::ArgumentError("no view for " + m_relativeTo.inspect() + ", the second item of a constraint on "
                                     + m_attribute.toText());
    // A nil relationship makes `relationshipLookup` throw InvalidRelationshipError, so a
    // relationship must be set before resolution.
    items.relation = platformRelation(relationshipLookup(m_relationship));
    return items;
}

std::shared_ptr<platform::LayoutConstraint> Constraint::makePlatform(const ResolvedItems& items, const Value& attribute,
                                                                     const Value& attribute2, const Value& multiplier,
                                                                     const Value& constant) const
{
    LayoutAttribute first = platformAttribute(attributeLookup(attribute));
    LayoutAttribute second = platformAttribute(attributeLookup(attribute2));
    // Multiplier and constant must be numbers here, while priority and identifier are applied only
    // when they are set.
    auto made = platform::LayoutConstraint::make(items.first, first, items.relation, items.second, second,
                                                 numberFor(multiplier, "multiplier"), numberFor(constant, "constant"));
    if (!m_priority.isNil())
        made->setPriority(priorityLookup(m_priority).asFloat());
    if (!m_identifier.isNil())
        made->setIdentifier(m_identifier.toText());
    return made;
}

const Constraint::PlatformConstraints& Constraint::resolveAll(const Value& layout, const std::shared_ptr<View>& view)
{
    // The result is cached after the first call, and later arguments are ignored.
    if (m_resolved)
        return *m_resolved;
    ResolvedItems items = resolveItems(layout, view);
    storeResolved({makePlatform(items, m_attribute, m_attribute2, m_multiplier, m_constant)});
    return *m_resolved;
}

Value Constraint::attributeLookup(const Value& attribute)
{
    // Integers pass through unchecked; only `platformAttribute` checks them, at resolution.
    if (attribute.isInteger())
        return attribute;
    if (auto value = lookup(kAttributes, attribute))
        return Value(*value);
    throw InvalidAttributeError("Unsupported attribute " + attribute.inspect());
}

Value Constraint::relationshipLookup(const Value& relationship)
{
    if (relationship.isInteger())
        return relationship;
    if (auto value = lookup(kRelationships, relationship))
        return Value(*value);
    throw InvalidRelationshipError("Unsupported relationship " + relationship.inspect());
}

Value Constraint::priorityLookup(const Value& priority)
{
    if (priority.isInteger())
        return priority;
    if (auto value = lookup(kPriorities, priority))
        return Value(*value);
    throw InvalidPriorityError("Unsupported priority " + priority.inspect());
}

Value Constraint::attributeReverse(const Value& attribute)
{
    return reverse(kAttributes, attribute).value_or(Value::symbol("none"));
}

Value Constraint::relationshipReverse(const Value& relation) { return reverse(kRelationships, relation).value_or(Value()); }

Value Constraint::orientationLookup(const Value& orientation)
{
    if (orientation.isSymbol() && orientation.asSymbol() == Symbol("horizontal"))
        return Value(static_cast<std::int64_t>(platform::LayoutOrientation::Horizontal));
    if (orientation.isSymbol() && orientation.asSymbol() == Symbol("vertical"))
        return Value(static_cast<std::int64_t>(platform::LayoutOrientation::Vertical));
    // Any other value passes through unchanged, including integers and unknown symbols.
    return orientation;
}

// The platform has no separate axis constants: an axis is an orientation here.
Value Constraint::axisLookup(const Value& axis) { return orientationLookup(axis); }

bool Constraint::isPosition(const Value& platformAttribute)
{
    // Non-integers, numbers the platform does not know, and NotAnAttribute are never positions.
    if (!platformAttribute.isInteger())
        return false;
    auto attribute = platform::LayoutConstraint::attributeFromNumber(platformAttribute.asInteger());
    return attribute && *attribute != LayoutAttribute::NotAnAttribute && platform::LayoutConstraint::isPosition(*attribute);
}

std::shared_ptr<View> Constraint::viewLookup(const Value& layout, const std::shared_ptr<View>& view, const Value& item)
{
    if (isMissing(item))
        return nullptr;
    // Views are tried first, then the symbols self and superview, and only then the layout's
    // get_view. Without a layout, any other name finds nothing.
    if (auto itemView = item.pointerAs<View>())
        return itemView;
    if (item.isSymbol() && item.asSymbol() == Symbol("self"))
        return view;
    if (item.isSymbol() && item.asSymbol() == Symbol("superview")) {
        // A missing view, or one without a superview, gives null, which `resolveItems` reports as
        // an ArgumentError.
        if (!view || !view->superview())
            return nullptr;
        return view->superview()->sharedFromThis();
    }
    if (layout.isNil())
        return nullptr;
    return layout.send("get_view", {item}).pointerAs<View>();
}

LayoutAttribute Constraint::platformAttribute(const Value& attribute)
{
    // Integers the platform does not recognise throw ArgumentError.
    if (auto a = platform::LayoutConstraint::attributeFromNumber(attribute.asInteger()))
        return *a;
    throw runtime::ArgumentError("not a layout attribute: " + attribute.inspect());
}

LayoutRelation Constraint::platformRelation(const Value& relationship)
{
    // Checked the same way: an unknown relation number throws ArgumentError at resolution.
    if (auto r = platform::LayoutConstraint::relationFromNumber(relationship.asInteger()))
        return *r;
    throw runtime::ArgumentError("not a layout relation: " + relationship.inspect());
}

} // namespace qw::layout

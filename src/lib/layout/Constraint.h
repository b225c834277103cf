#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/views/LayoutConstraint.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {
class View;
}

namespace qw::layout {

using runtime::Value;

// One layout constraint as style code states it: "target.attribute relationship
// relative_to.attribute2 × multiplier + constant" at a priority. Every field keeps the
// form it was given in (names are symbols, numbers stay integers or floats); names turn
// into the platform's values only through the lookups below, mostly at resolution, so a
// change made before resolution always counts.
//
// Resolution makes the platform constraint once and keeps it. From then on a change of
// the constant (constant=, equals, lte, gte, plus, minus with a number) is sent to the
// installed platform constraint at once; every other change stays in this object.
//
// Items: a view, or the symbols `self` and `superview` (the constrained view of the
// block and its superview), or an element id looked up in the layout at resolution.
class Constraint : public runtime::Object {
public:
    using PlatformConstraints = std::vector<std::shared_ptr<platform::LayoutConstraint>>;

    // target.attribute relationship …, with multiplier 1, constant 0 and the second
    // attribute equal to the first. A nil relationship means "none chosen yet".
    static std::shared_ptr<Constraint> make(Value target, Value attribute, Value relationship = Value());
    Constraint(runtime::Class& cls, Value target, Value attribute, Value relationship);

    static runtime::Class& classObject();

    // `initialize` of `new` by name: sets the target, the attribute (and with it the
    // second attribute) and the relationship of a constraint made with nil fields.
    virtual void initialize(Value target, Value attribute, Value relationship);

    // Fields.
    const Value& target() const { return m_target; }
    void setTarget(Value target) { m_target = std::move(target); }
    const Value& attribute() const { return m_attribute; }
    virtual void setAttribute(Value attribute);
    const Value& relationship() const { return m_relationship; }
    void setRelationship(Value relationship) { m_relationship = std::move(relationship); }
    const Value& relativeTo() const { return m_relativeTo; }
    void setRelativeTo(Value item) { m_relativeTo = std::move(item); }
    const Value& attribute2() const { return m_attribute2; }
    virtual void setAttribute2(Value attribute);
    const Value& multiplier() const { return m_multiplier; }
    virtual void setMultiplier(Value multiplier);
    const Value& constant() const { return m_constant; }
    // Stores the constant; a position attribute without a second item becomes relative
    // to the superview. Throws InvalidAttributeError for an unsupported attribute.
    virtual void setConstant(Value constant);
    const Value& priority() const { return m_priority; }
    void setPriority(Value priority) { m_priority = std::move(priority); }
    const Value& identifier() const { return m_identifier; }
    void setIdentifier(Value identifier) { m_identifier = std::move(identifier); }
    bool compareFlag() const { return m_compareFlag; }

    // Giving the constraint its value. A number, list or dictionary is the constant; a
    // text is a percent amount (multiplier and constant); anything else is the second
    // item, with `secondAttribute` as its attribute when given. `equals` keeps a chosen
    // relationship and chooses `equal` otherwise; `lte` and `gte` always set theirs.
    Constraint& equals(const Value& value, const Value& secondAttribute = Value());
    Constraint& lte(const Value& value, const Value& secondAttribute = Value());
    Constraint& gte(const Value& value, const Value& secondAttribute = Value());
    // The comparison syntax: `is` (with an optional value) arms the flag that turns the
    // next `==`, `>=` or `<=` into equals, gte or lte.
    Constraint& is(const Value& value = Value());
    // After `is`: equals(value), answering the constraint; otherwise identity (a boolean).
    Value compareEqual(const Value& value);
    // After `is`: gte(value) (lte(value)); InvalidRelationshipError when the constraint
    // already has another relationship. Without `is`: NoMethodError, as for any object.
    Constraint& compareAtLeast(const Value& value);
    Constraint& compareAtMost(const Value& value);
    Constraint& of(const Value& item, const Value& secondAttribute = Value());

    // Arithmetic on the multiplier and the constant. On a constraint without a
    // relationship `plus` subtracts and `minus` adds.
    virtual Constraint& times(const Value& factor);
    virtual Constraint& dividedBy(const Value& divisor);
    virtual Constraint& plus(const Value& amount);
    virtual Constraint& minus(const Value& amount);

    // Sends the constant to the resolved platform constraint; answers the constant, or
    // nil while unresolved.
    virtual Value updateConstraint();
    // Makes the platform constraints once (later calls answer the same list whatever
    // their arguments). `layout` looks element ids up (nil: no ids), `view` is what
    // `self` and `superview` refer to.
    virtual const PlatformConstraints& resolveAll(const Value& layout, const std::shared_ptr<platform::View>& view);
    bool isResolved() const { return m_resolved.has_value(); }
    // The resolved platform constraints (empty while unresolved).
    const PlatformConstraints& resolved() const;

    // The vocabulary, shared with the compound constraints. Each lookup passes an
    // integer (a platform value) unchanged and turns a name into its platform value;
    // anything else raises the matching Invalid…Error with "Unsupported … " and the
    // value's inspect text.
    static Value attributeLookup(const Value& attribute);
    static Value relationshipLookup(const Value& relationship);
    static Value priorityLookup(const Value& priority);
    // The name of a platform attribute (`none` for an unknown number) or relation (nil).
    static Value attributeReverse(const Value& attribute);
    static Value relationshipReverse(const Value& relation);
    // `horizontal` and `vertical` to the platform's orientation numbers; others unchanged.
    static Value orientationLookup(const Value& orientation);
    static Value axisLookup(const Value& axis);
    static bool calculate(const Value& value) { return value.isText(); }
    static bool isConstant(const Value& value) { return value.isNumber() || value.isDictionary() || value.isList(); }
    static bool isPosition(const Value& platformAttribute);
    // An item as a view: nil or false is none, a view itself, `self` the view, `superview`
    // its superview, anything else an element id asked of the layout's `get_view`.
    static std::shared_ptr<platform::View> viewLookup(const Value& layout, const std::shared_ptr<platform::View>& view,
                                                      const Value& item);

    // The platform types of looked-up values (ArgumentError for numbers the platform
    // does not have).
    static platform::LayoutAttribute platformAttribute(const Value& attribute);
    static platform::LayoutRelation platformRelation(const Value& relationship);

protected:
    // Resolution steps shared with the compound constraints.
    struct ResolvedItems {
        std::shared_ptr<platform::View> first;
        std::shared_ptr<platform::View> second;
        platform::LayoutRelation relation;
    };
    ResolvedItems resolveItems(const Value& layout, const std::shared_ptr<platform::View>& view) const;
    std::shared_ptr<platform::LayoutConstraint> makePlatform(const ResolvedItems& items, const Value& attribute,
                                                             const Value& attribute2, const Value& multiplier,
                                                             const Value& constant) const;
    void storeResolved(PlatformConstraints constraints) { m_resolved = std::move(constraints); }
    Value& constantField() { return m_constant; }
    Value& multiplierField() { return m_multiplier; }
    void setAttributeField(Value attribute) { m_attribute = std::move(attribute); }
    void setAttribute2Field(Value attribute) { m_attribute2 = std::move(attribute); }

private:
    Constraint& setValue(const Value& value, const Value& secondAttribute);

    Value m_target;
    Value m_attribute;
    Value m_relationship;
    Value m_relativeTo;
    Value m_attribute2;
    Value m_multiplier {1};
    Value m_constant {0};
    Value m_priority;
    Value m_identifier;
    bool m_compareFlag = false;
    std::optional<PlatformConstraints> m_resolved;
};

} // namespace qw::layout

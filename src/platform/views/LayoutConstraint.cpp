/*
 * Builds and describes layout constraints. `make` checks attributes and numbers and throws
 * ArgumentError through `refuse` before any object exists, so every constraint made through `make`
 * has passed those checks. The constant and priority setters validate their input and skip
 * unchanged values; otherwise they bump the generation and ask the installing view for layout.
 * `description` renders the constraint as an equation, naming views by identifier or by class and
 * address.
 */
#include "platform/views/LayoutConstraint.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Value.h"

namespace qw::platform {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw runtime::ArgumentError(message); }

std::string numberText(double value)
{
    // Whole numbers below 1e15 in magnitude print without a fraction, so 29.0 reads "29" and -3.0
    // reads "-3"; the bound keeps the cast to long long in range. NaN and infinities fail the test
    // and go through formatFloat.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return runtime::Value::formatFloat(value);
}

} // namespace

bool LayoutConstraint::isPosition(LayoutAttribute a)
{
    // Every attribute except width, height and NotAnAttribute is a position, so baseline and the
    // centres count as positions.
    return a != LayoutAttribute::NotAnAttribute && a != LayoutAttribute::Width && a != LayoutAttribute::Height;
}

bool LayoutConstraint::isHorizontal(LayoutAttribute a)
{
    // Vertical attributes and NotAnAttribute fall to the default and give false.
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
        return true;
    default:
        return false;
    }
}

std::string_view LayoutConstraint::attributeName(LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::NotAnAttribute: return "notAnAttribute";
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
    case LayoutAttribute::Baseline: return "baseline";
    }
    // Reached only for a value outside the enumerators, which a cast from a number can produce.
    return "unknown";
}

std::optional<LayoutAttribute> LayoutConstraint::attributeFromNumber(std::int64_t n)
{
    // Accepts 0 through 11 (Baseline), so NotAnAttribute passes here; `make` refuses it later as a
    // first attribute.
    if (n < 0 || n > static_cast<std::int64_t>(LayoutAttribute::Baseline))
        return std::nullopt;
    return static_cast<LayoutAttribute>(n);
}

std::optional<LayoutRelation> LayoutConstraint::relationFromNumber(std::int64_t n)
{
    // -1, 0 and 1 map straight to the three enumerators.
    if (n < -1 || n > 1)
        return std::nullopt;
    return static_cast<LayoutRelation>(n);
}

std::string LayoutConstraint::viewName(const View& view)
{
    if (!view.identifier.empty())
        return view.identifier;
    // Without an identifier, the class name joined to the address as %p prints it; snprintf keeps
    // the text within the buffer.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&view));
    return view.objectClass().name() + ":" + address;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& first, LayoutAttribute a1,
                                                         LayoutRelation relation, const std::shared_ptr<View>& second,
                                                         LayoutAttribute a2, double multiplier, double constant)
{
    if (!first)
        refuse("a layout constraint needs a first item");
    if (a1 == LayoutAttribute::NotAnAttribute)
        refuse("a layout constraint needs an attribute of its first item");
    if (!std::isfinite(multiplier) || !std::isfinite(constant))
        refuse("a layout constraint's multiplier and constant must be finite numbers");
    if (second) {
        if (a2 == LayoutAttribute::NotAnAttribute)
            refuse("a layout constraint with a second item needs an attribute of that item");
        // Positions relate only to positions and sizes to sizes: top against width is refused, and
        // the message names the position first whichever side it was on.
        if (isPosition(a1) != isPosition(a2))
            refuse("a layout constraint cannot relate the position " + std::string(attributeName(isPosition(a1) ? a1 : a2))
                   + " to the size " + std::string(attributeName(isPosition(a1) ? a2 : a1)));
        // Only positions are checked for axis, so width may be related to height, as in width ==
        // other.height.
        if (isHorizontal(a1) != isHorizontal(a2) && isPosition(a1))
            refuse("a layout constraint cannot relate the horizontal position " + std::string(attributeName(isHorizontal(a1) ? a1 : a2))
                   + " to the vertical position " + std::string(attributeName(isHorizontal(a1) ? a2 : a1)));
        auto directional = [](LayoutAttribute a) { return a == LayoutAttribute::Leading || a == LayoutAttribute::Trailing; };
        auto absolute = [](LayoutAttribute a) { return a == LayoutAttribute::Left || a == LayoutAttribute::Right; };
        // Text-direction edges and fixed edges are both horizontal positions, yet this mixed pair
        // is refused.
        if ((directional(a1) && absolute(a2)) || (absolute(a1) && directional(a2)))
            refuse("a layout constraint cannot relate leading or trailing to left or right");
    }
    // A position must depend on another item through a non-zero multiplier: left == 20 alone, or
    // left == other.left * 0 + 20, is refused, while sizes may stand alone.
    if (isPosition(a1) && (!second || multiplier == 0))
        refuse("a layout constraint cannot set the position " + std::string(attributeName(a1))
               + " to a constant: positions are related to another item's");
    // Without a second item the second attribute is stored as NotAnAttribute, whatever was passed.
    return std::make_shared<LayoutConstraint>(platformClass("NSLayoutConstraint"), first, a1, relation, second,
                                              second ? a2 : LayoutAttribute::NotAnAttribute, multiplier, constant);
}

// m_hasSecond is recorded here because the weak m_second locks to null both when there was no
// second item and when it has gone.
LayoutConstraint::LayoutConstraint(runtime::Class& cls, const std::shared_ptr<View>& first, LayoutAttribute a1,
                                   LayoutRelation relation, const std::shared_ptr<View>& second, LayoutAttribute a2,
                                   double multiplier, double constant)
    : runtime::Object(cls)
    , m_first(first)
    , m_second(second)
    , m_hasSecond(second != nullptr)
    , m_firstAttribute(a1)
    , m_secondAttribute(a2)
    , m_relation(relation)
    , m_multiplier(multiplier)
    , m_constant(constant)
{
}

LayoutConstraint::~LayoutConstraint() = default;

void LayoutConstraint::setConstant(double constant)
{
    if (!std::isfinite(constant))
        refuse("a layout constraint's constant must be a finite number");
    // An unchanged value returns without counting a generation or asking for layout.
    if (constant == m_constant)
        return;
    m_constant = constant;
    changed();
}

void LayoutConstraint::setPriority(double priority)
{
    // Written as a negated range so that NaN fails it too: 1000 and 1 pass, while 0.5 and 1001 are
    // refused.
    if (!(priority >= 1 && priority <= LayoutPriority::Required))
        refuse("a layout priority must be between 1 and 1000, not " + numberText(priority));
    if (priority == m_priority)
        return;
    m_priority = priority;
    changed();
}

void LayoutConstraint::changed()
{
    // Every accepted change is counted, installed or not; only an installed constraint asks its
    // holder for layout.
    ++m_generation;
    if (m_holder)
        m_holder->setNeedsLayout();
}

std::string LayoutConstraint::description() const
{
    auto name = [](const std::weak_ptr<View>& item) {
        auto view = item.lock();
        // A view that no longer exists is written as "(gone)".
        return view ? viewName(*view) : std::string("(gone)");
    };
    std::string text = "<NSLayoutConstraint " + name(m_first) + "." + std::string(attributeName(m_firstAttribute));
    // Any relation other than Equal and LessThanOrEqual prints as ">=".
    text += m_relation == LayoutRelation::Equal ? " == " : m_relation == LayoutRelation::LessThanOrEqual ? " <= " : " >= ";
    if (m_hasSecond) {
        text += name(m_second) + "." + std::string(attributeName(m_secondAttribute));
        // A multiplier of 1 and a constant of 0 are left out, and a negative constant becomes a
        // subtraction: -8 gives " - 8".
        if (m_multiplier != 1)
            text += " * " + numberText(m_multiplier);
        if (m_constant > 0)
            text += " + " + numberText(m_constant);
        else if (m_constant < 0)
            text += " - " + numberText(-m_constant);
    } else {
        // Without a second item only the constant follows the relation, as in "box.width >= 40".
        text += numberText(m_constant);
    }
    // The required priority 1000 is left out; every lower priority is shown.
    if (m_priority < LayoutPriority::Required)
        text += " (priority " + numberText(m_priority) + ")";
    return text + ">";
}

} // namespace qw::platform

/*
 * Implements two-member constraints whose constant and multiplier are lists of two values. Setters
 * and arithmetic rebuild or combine the pair through `pairFrom` and `combine`, then push it with
 * `updateConstraint`. `resolvePair` makes one platform constraint per member, once, and caches
 * them through `storeResolved`. Until then `updateConstraint` does nothing, so values set early
 * are read at resolution. The keys object decides which dictionary keys name each member.
 */
#include "lib/layout/CompoundConstraint.h"

#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::layout {

namespace {

// Only a minimum of two elements is enforced; the callers here read just the first two.
const runtime::List& pairList(const Value& list)
{
    const runtime::List& items = list.asList();
    if (items.size() < 2)
        throw runtime::ArgumentError("a pair needs two members, not " + list.inspect());
    return items;
}

} // namespace

runtime::Class& CompoundConstraint::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::CompoundConstraint", &Constraint::classObject());
    return type;
}

// `m_keys` is a reference, so the keys passed must outlive the constraint; the default is a
// function-local static. The stored defaults make a fresh compound neutral: constant (0, 0) and
// multiplier (1, 1).
CompoundConstraint::CompoundConstraint(runtime::Class& cls, Value target, Value attribute, Value relationship,
                                       const PairKeys& keys)
    : Constraint(cls, std::move(target), std::move(attribute), std::move(relationship))
    , m_keys(keys)
{
    constantField() = Value::list({0, 0});
    multiplierField() = Value::list({1, 1});
}

const CompoundConstraint::PairKeys& CompoundConstraint::unnamedKeys()
{
    static const PairKeys keys;
    return keys;
}

void CompoundConstraint::setConstant(Value constant)
{
    // Members a dictionary does not name take 0 here, while `setMultiplier` fills them with 1.
    constantField() = pairFrom(constant, m_keys.first, m_keys.second, Value(0));
    updateConstraint();
}

void CompoundConstraint::setMultiplier(Value multiplier)
{
    multiplierField() = pairFrom(multiplier, m_keys.first, m_keys.second, Value(1));
    updateConstraint();
}

Constraint& CompoundConstraint::plus(const Value& amount)
{
    // For example, plus(10) on (0, 0) gives (10, 10); a dictionary is read with the move keys, not
    // the member names.
    combine(constantField(), amount, Operation::Add, m_keys.firstMoves, m_keys.secondMoves);
    updateConstraint();
    return *this;
}

Constraint& CompoundConstraint::minus(const Value& amount)
{
    combine(constantField(), amount, Operation::Subtract, m_keys.firstMoves, m_keys.secondMoves);
    updateConstraint();
    return *this;
}

Constraint& CompoundConstraint::times(const Value& factor)
{
    // Scaling reads dictionaries with the member-name keys. For example, times with the list (2,
    // 3) on (1, 1) gives (2, 3).
    combine(multiplierField(), factor, Operation::Multiply, m_keys.first, m_keys.second);
    updateConstraint();
    return *this;
}

Constraint& CompoundConstraint::dividedBy(const Value& divisor)
{
    combine(multiplierField(), divisor, Operation::Divide, m_keys.first, m_keys.second);
    updateConstraint();
    return *this;
}

Value CompoundConstraint::pairFrom(const Value& value, const Keys& first, const Keys& second, const Value& unnamed)
{
    // A longer list keeps only its first two elements; a shorter one throws ArgumentError.
    if (value.isList()) {
        const runtime::List& items = pairList(value);
        return Value::list({items[0], items[1]});
    }
    if (value.isDictionary()) {
        Value pair = Value::list({unnamed, unnamed});
        const runtime::Dictionary& dictionary = value.asDictionary();
        const Keys* keys[] = {&first, &second};
        // For each member, the first key of its list found in the dictionary wins, and later keys
        // are not read.
        for (std::size_t member = 0; member < 2; ++member)
            for (const Key& key : *keys[member])
                if (const Value* found = dictionary.find(Value::symbol(key.name))) {
                    pair.asList()[member] = *found;
                    break;
                }
        return pair;
    }
    // Any other value fills both members, so 5 gives (5, 5).
    return Value::list({value, value});
}

void CompoundConstraint::combine(Value& pair, const Value& operand, Operation operation, const Keys& first,
                                 const Keys& second)
{
    auto apply = [operation](const Value& member, const Value& amount) {
        switch (operation) {
        case Operation::Add:
            return member + amount;
        case Operation::Subtract:
            return member - amount;
        case Operation::Multiply:
            return member * amount;
        case Operation::Divide:
            return member / Value(amount.asFloat());
        }
        // Reached by none of the four declared operations; it only gives the lambda a return on
        // every path.
        return member;
    };
    // Validates the stored pair first, so a stored list shorter than two throws before any member
    // changes.
    pairList(pair);
    runtime::List& target = pair.asList();
    if (operand.isList()) {
        const runtime::List& items = pairList(operand);
        target[0] = apply(target[0], items[0]);
        target[1] = apply(target[1], items[1]);
    } else if (operand.isDictionary()) {
        const runtime::Dictionary& dictionary = operand.asDictionary();
        const Keys* keys[] = {&first, &second};
        for (std::size_t member = 0; member < 2; ++member)
            for (const Key& key : *keys[member])
                if (const Value* found = dictionary.find(Value::symbol(key.name))) {
                    // A key with a negative sign negates the found amount before the operation is
                    // applied.
                    target[member] = apply(target[member], key.sign < 0 ? -*found : *found);
                    break;
                }
    } else {
        target[0] = apply(target[0], operand);
        target[1] = apply(target[1], operand);
    }
}

Value CompoundConstraint::updateConstraint()
{
    // Before resolution the pair is only stored and nil is answered; `resolvePair` reads it later.
    if (!isResolved())
        return Value();
    const runtime::List& members = pairList(constant());
    const PlatformConstraints& platform = resolved();
    // Only constants are pushed: member 0 goes to the first platform constraint and member 1 to
    // the second, in the order `resolvePair` built them.
    platform[0]->setConstant(members[0].asFloat());
    platform[1]->setConstant(members[1].asFloat());
    return constant();
}

const Constraint::PlatformConstraints& CompoundConstraint::resolvePair(const Value& layout,
                                                                      const std::shared_ptr<platform::View>& view,
                                                                      const Value& firstAttribute,
                                                                      const Value& secondAttribute)
{
    // Resolution happens once, and later calls answer the cached pair whatever arguments they
    // pass.
    if (isResolved())
        return resolved();
    ResolvedItems items = resolveItems(layout, view);
    const runtime::List& multipliers = pairList(multiplier());
    const runtime::List& constants = pairList(constant());
    PlatformConstraints made;
    // The base class's second attribute is not used: each member relates the given attribute to
    // itself on the second item.
    made.push_back(makePlatform(items, firstAttribute, firstAttribute, multipliers[0], constants[0]));
    made.push_back(makePlatform(items, secondAttribute, secondAttribute, multipliers[1], constants[1]));
    storeResolved(std::move(made));
    return resolved();
}

} // namespace qw::layout

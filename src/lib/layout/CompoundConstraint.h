#pragma once

#include "lib/layout/Constraint.h"

namespace qw::layout {

// A constraint that stands for two platform constraints: its constant and multiplier are
// pairs (lists of two numbers), member 0 for the first (horizontal, or width) attribute
// and member 1 for the second. Resolution makes two platform constraints, and a change
// of the constant sends both members to them, member 0 first. Only its subclasses, the
// size and the point, are made by the constraint language.
class CompoundConstraint : public Constraint {
public:
    // The keys that name a member of a pair in a dictionary, first found wins; a sign of
    // -1 subtracts the value where `plus` adds (the point's `left` and `down`).
    struct Key {
        const char* name;
        int sign;
    };
    using Keys = std::vector<Key>;
    // The names of a kind of pair: `first` and `second` name the members, and `plus` and
    // `minus` read theirs from `firstMoves` and `secondMoves`.
    struct PairKeys {
        Keys first, second, firstMoves, secondMoves;
    };

    // The relationship defaults to `equal` here; the language always passes its own.
    // Without keys, dictionaries name no member.
    CompoundConstraint(runtime::Class& cls, Value target, Value attribute, Value relationship,
                       const PairKeys& keys = unnamedKeys());

    static runtime::Class& classObject();

    void setConstant(Value constant) override;
    void setMultiplier(Value multiplier) override;
    Constraint& plus(const Value& amount) override;
    Constraint& minus(const Value& amount) override;
    Constraint& times(const Value& factor) override;
    Constraint& dividedBy(const Value& divisor) override;
    Value updateConstraint() override;

protected:
    // A new pair from a list (its first two elements), a dictionary (members by key,
    // `unnamed` when absent) or a number (twice).
    static Value pairFrom(const Value& value, const Keys& first, const Keys& second, const Value& unnamed);
    enum class Operation { Add, Subtract, Multiply, Divide };
    // Combines the stored pair in place with a list, a dictionary (members by key,
    // unchanged when absent) or a number.
    static void combine(Value& pair, const Value& operand, Operation operation, const Keys& first, const Keys& second);
    // Resolution of both members: attributes[i] related to the same attribute of the
    // second item, with multiplier and constant member i.
    const PlatformConstraints& resolvePair(const Value& layout, const std::shared_ptr<platform::View>& view,
                                           const Value& firstAttribute, const Value& secondAttribute);

private:
    static const PairKeys& unnamedKeys();
    const PairKeys& m_keys;
};

} // namespace qw::layout

#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

namespace qw::support {

// A number as the time library counts: an integer or a floating-point value. Integer
// arithmetic stays integral (and falls over to floating point rather than overflow);
// anything with a floating-point operand is floating point. A duration's value and each
// of its calendar amounts are numbers of this kind, and their text shows which it is:
// 86400 against 31557600.0.
class Number {
public:
    constexpr Number() : value_(std::int64_t{0}) {}
    template<std::integral I>
        requires(!std::same_as<I, bool>)
    constexpr Number(I value) : value_(static_cast<std::int64_t>(value))
    {
    }
    template<std::floating_point F>
    constexpr Number(F value) : value_(static_cast<double>(value))
    {
    }

    bool is_integer() const { return std::holds_alternative<std::int64_t>(value_); }
    bool is_float() const { return !is_integer(); }
    // Truncated towards zero for a floating-point value (NaN and infinities give 0 and
    // the extremes of the range).
    std::int64_t to_i() const;
    double to_f() const;
    bool is_zero() const;

    // The text as the program writes numbers: "86400", "1.5", "31557600.0", "1.0e+16".
    std::string to_s() const;

    Number operator-() const;
    friend Number operator+(const Number& a, const Number& b);
    friend Number operator-(const Number& a, const Number& b);
    friend Number operator*(const Number& a, const Number& b);
    // Integers divide with the quotient rounded down; a zero integer divisor throws
    // std::domain_error ("divided by 0").
    friend Number operator/(const Number& a, const Number& b);

    // An integer and a floating-point value compare by their numeric values: 1 == 1.0.
    friend bool operator==(const Number& a, const Number& b);
    friend std::partial_ordering operator<=>(const Number& a, const Number& b);

private:
    std::variant<std::int64_t, double> value_;
};

} // namespace qw::support

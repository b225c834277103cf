#pragma once

#include <compare>
#include <stdexcept>
#include <string>

namespace qw::solver {

// How strongly a constraint holds, on the scale of layout priorities: a priority from 1 to
// 1000, where 1000 is required and anything lower is a preference.
//
// Priorities are not blended into one weighted sum. The solver minimises the errors of the
// preferences level by level, from the highest priority down (a lexicographic objective), so
// a preference of priority p always wins over any number of preferences of priorities below
// p, whatever their errors; priorities 999, 750, 500, 250 and 1 are all distinct levels, and
// so is a fractional one such as 250.5. Within one priority the errors of its constraints add
// up, each multiplied by the constraint's weight (1 unless given).
class Strength {
public:
    static constexpr double required_priority = 1000.0;

    // Throws std::invalid_argument unless 1 <= priority <= 1000 and the weight is a positive
    // finite number.
    constexpr explicit Strength(double priority, double weight = 1.0)
        : m_priority(priority)
        , m_weight(weight)
    {
        if (!(priority >= 1.0 && priority <= required_priority))
            throw std::invalid_argument("a strength's priority must be between 1 and 1000");
        if (!(weight > 0.0 && weight < 1e300))
            throw std::invalid_argument("a strength's weight must be a positive finite number");
    }

    // The strength of a layout priority (1 to 1000; 1000 is required).
    static constexpr Strength from_priority(double priority) { return Strength(priority); }

    constexpr double priority() const { return m_priority; }
    constexpr double weight() const { return m_weight; }
    constexpr bool is_required() const { return m_priority >= required_priority; }

    // Orders by priority, then by weight.
    constexpr auto operator<=>(const Strength&) const = default;

    // "required", "750", or "750 x 2" when the weight is not 1.
    std::string to_string() const;

private:
    double m_priority;
    double m_weight;
};

namespace strength {

inline constexpr Strength required { Strength::required_priority };
inline constexpr Strength strong { 750.0 };
inline constexpr Strength medium { 500.0 };
inline constexpr Strength weak { 250.0 };

} // namespace strength

} // namespace qw::solver

#include "platform/solver/Strength.h"

#include <charconv>

namespace qw::solver {

namespace {

std::string number_text(double number)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string Strength::to_string() const
{
    if (is_required())
        return "required";
    std::string text = number_text(m_priority);
    if (m_weight != 1.0)
        text += " x " + number_text(m_weight);
    return text;
}

} // namespace qw::solver

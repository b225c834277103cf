#pragma once

#include <charconv>
#include <string>

namespace qw::solver::detail {

// The shortest text that reads back as the same number.
inline std::string number_text(double number)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

} // namespace qw::solver::detail

/*
 * Prints a strength for logs: any priority of 1000 reads "required" whatever its weight; others
 * show their priority and, unless the weight is 1, " x " and the weight.
 */
#include "platform/solver/Strength.h"

#include "platform/solver/detail/NumberText.h"

namespace qw::solver {

using detail::number_text;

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

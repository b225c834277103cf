/*
 * Evaluates, merges and prints linear expressions; reduced() is what Constraint uses to store its
 * expression.
 */
#include "platform/solver/Expression.h"

#include <cmath>
#include <unordered_map>

#include "platform/solver/detail/NumberText.h"

namespace qw::solver {

using detail::number_text;

double Expression::value() const
{
    double sum = m_constant;
    for (const Term& term : m_terms)
        sum += term.value();
    return sum;
}

Expression Expression::reduced() const
{
    std::vector<Term> terms;
    // index maps each variable to its slot in terms; the first occurrence takes the next slot in
    // order and later ones add their coefficient to it, so "x + 2 * y - x" gives x with 0 and y
    // with 2.
    std::unordered_map<Variable, std::size_t, Variable::Hash, Variable::Same> index;
    for (const Term& term : m_terms) {
        auto [it, inserted] = index.try_emplace(term.variable(), terms.size());
        if (inserted)
            terms.push_back(term);
        else
            terms[it->second] = Term(term.variable(), terms[it->second].coefficient() + term.coefficient());
    }
    // Zero coefficients are dropped only after merging, so a variable that cancels out, like x
    // above, disappears entirely.
    std::erase_if(terms, [](const Term& term) { return term.coefficient() == 0.0; });
    return Expression(std::move(terms), m_constant);
}

std::string Expression::to_string() const
{
    std::string text;
    auto append = [&text](double number, const std::string* name) {
        bool negative = std::signbit(number);
        double magnitude = std::fabs(number);
        // The first item gets a bare "-" when negative and nothing when positive; later ones are
        // joined with " - " or " + ", and only the magnitude follows.
        if (text.empty())
            text += negative ? "-" : "";
        else
            text += negative ? " - " : " + ";
        if (!name) {
            text += number_text(magnitude);
            return;
        }
        // A coefficient of 1 or -1 prints the name alone, so a first term of -1 * x reads "-x".
        if (magnitude != 1.0)
            text += number_text(magnitude) + " * ";
        text += name->empty() ? std::string("<unnamed>") : *name;
    };
    for (const Term& term : m_terms)
        append(term.coefficient(), &term.variable().name());
    // The constant appears only when nonzero or when nothing else was printed, so an empty
    // expression reads "0".
    if (m_constant != 0.0 || text.empty())
        append(m_constant, nullptr);
    return text;
}

} // namespace qw::solver

#pragma once

#include <string>
#include <vector>

#include "platform/solver/Term.h"

namespace qw::solver {

// A linear expression: a sum of terms plus a constant. Terms are kept as written; a
// constraint combines repeated variables when it is made.
class Expression {
public:
    Expression(double constant = 0.0)
        : m_constant(constant)
    {
    }
    Expression(Variable variable)
        : m_terms { Term(std::move(variable)) }
    {
    }
    Expression(Term term)
        : m_terms { std::move(term) }
    {
    }
    explicit Expression(std::vector<Term> terms, double constant = 0.0)
        : m_terms(std::move(terms))
        , m_constant(constant)
    {
    }

    const std::vector<Term>& terms() const { return m_terms; }
    double constant() const { return m_constant; }

    // The value from the variables' current values.
    double value() const;

    // The same expression with each variable once and no zero coefficients.
    Expression reduced() const;

    // A readable form such as "2 * width + left - 10", for logs.
    std::string to_string() const;

private:
    std::vector<Term> m_terms;
    double m_constant = 0.0;
};

} // namespace qw::solver

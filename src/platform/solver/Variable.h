#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace qw::solver {

namespace detail {
class SolverImpl;
}

// A shared handle to a solver variable. Copies refer to the same variable; identity, not
// name, tells variables apart. The value is the one written by the last
// Solver::update_variables() of a solver the variable takes part in (0 before that).
class Variable {
public:
    explicit Variable(std::string name = {});

    const std::string& name() const { return m_data->name; }
    void set_name(std::string name) { m_data->name = std::move(name); }
    double value() const { return m_data->value; }

    // Identity comparison; operator== builds a constraint instead.
    bool same_as(const Variable& other) const { return m_data == other.m_data; }

    struct Hash {
        std::size_t operator()(const Variable& variable) const
        {
            return std::hash<const void*>()(variable.m_data.get());
        }
    };
    struct Same {
        bool operator()(const Variable& a, const Variable& b) const { return a.same_as(b); }
    };

private:
    friend class detail::SolverImpl;

    struct Data {
        std::string name;
        double value = 0.0;
    };

    void set_value(double value) const { m_data->value = value; }

    std::shared_ptr<Data> m_data;
};

} // namespace qw::solver

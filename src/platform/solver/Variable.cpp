/*
 * Each new variable gets its own shared data, named as given.
 */
#include "platform/solver/Variable.h"

namespace qw::solver {

Variable::Variable(std::string name)
    : m_data(std::make_shared<Data>())
{
    m_data->name = std::move(name);
}

} // namespace qw::solver

#include "app/Globals.h"

#include "app/models/Op.h"

namespace qw::app {

namespace {

std::shared_ptr<Op>& op_slot()
{
    static std::shared_ptr<Op> op;
    return op;
}

} // namespace

const std::shared_ptr<Op>& Globals::op()
{
    return op_slot();
}

void Globals::set_op(std::shared_ptr<Op> op)
{
    op_slot() = std::move(op);
}

} // namespace qw::app

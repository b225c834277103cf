#include "app/Globals.h"

#include "app/activity/ActivityState.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/Op.h"

namespace qw::app {

namespace {

std::shared_ptr<Op>& op_slot()
{
    static std::shared_ptr<Op> op;
    return op;
}

std::shared_ptr<ActivityState>& activity_slot()
{
    static std::shared_ptr<ActivityState> activity;
    return activity;
}

std::shared_ptr<WorkSessionController>& work_sesh_slot()
{
    static std::shared_ptr<WorkSessionController> work_sesh;
    return work_sesh;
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

const std::shared_ptr<ActivityState>& Globals::activity()
{
    return activity_slot();
}

void Globals::set_activity(std::shared_ptr<ActivityState> activity)
{
    activity_slot() = std::move(activity);
}

const std::shared_ptr<WorkSessionController>& Globals::work_sesh()
{
    return work_sesh_slot();
}

void Globals::set_work_sesh(std::shared_ptr<WorkSessionController> work_sesh)
{
    work_sesh_slot() = std::move(work_sesh);
}

} // namespace qw::app

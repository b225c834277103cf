#pragma once

#include <memory>

namespace qw::app {

class ActivityState;
class Op;
class WorkSessionController;

// The process-wide objects that the start-up sequence sets once and everything else
// reads: the settings object (set by AppDelegate::initOP), the activity state and the
// work-session controller (set by AppDelegate::initWorkSessions). Main thread only.
class Globals {
public:
    static const std::shared_ptr<Op>& op();
    static void set_op(std::shared_ptr<Op> op);
    // The idle reader and the distraction flag, shared with the local endpoint.
    static const std::shared_ptr<ActivityState>& activity();
    static void set_activity(std::shared_ptr<ActivityState> activity);
    static const std::shared_ptr<WorkSessionController>& work_sesh();
    static void set_work_sesh(std::shared_ptr<WorkSessionController> work_sesh);
};

} // namespace qw::app

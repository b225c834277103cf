#pragma once

#include "lib/model/ModelClass.h"
#include "runtime/Class.h"

namespace qw::app {

// One timed work session, written by the work-session controller.
// Table `work_sessions`.
class WorkSession {
public:
    // The record class, declared at the first call.
    static runtime::Class& record_class();
    static model::ModelClass& model() { return model::ModelClass::of(record_class()); }
};

} // namespace qw::app

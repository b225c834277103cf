#pragma once

#include "lib/model/ModelClass.h"
#include "runtime/Class.h"

namespace qw::app {

// The seconds spent planning one day, at most one row per day text.
// Table `planning_stats`.
class PlanningStat {
public:
    // The record class, declared at the first call.
    static runtime::Class& record_class();
    static model::ModelClass& model() { return model::ModelClass::of(record_class()); }
};

} // namespace qw::app

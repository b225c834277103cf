/*
 * Declares the WorkSession record class on first use. It has the session's task text and task_id,
 * its timer and completed durations, and integer notify, block_distracting and rating columns. A
 * stamp defaults to "0000-00-00 00:00:00" and a status to "not-started", and a save needs a
 * non-empty task text.
 */
#include "app/day/WorkSession.h"

#include "app/day/RecordSupport.h"

namespace qw::app {

using runtime::Value;

runtime::Class& WorkSession::record_class()
{
    static runtime::Class& record_class = define_record_type("WorkSession",
        {
            { Value::symbol("task"), Value::symbol("string") },
            { Value::symbol("task_id"), Value::symbol("integer") },
            { Value::symbol("timer_duration"), Value::symbol("integer") },
            { Value::symbol("completed_duration"), Value::symbol("integer") },
            { Value::symbol("notify"), Value::symbol("integer") },
            { Value::symbol("sound"), Value::symbol("string") },
            { Value::symbol("block_distracting"), Value::symbol("integer") },
            { Value::symbol("rating"), Value::symbol("integer") },
            { Value::symbol("stamp"), column_type("string", "0000-00-00 00:00:00") },
            { Value::symbol("status"), column_type("string", "not-started") },
        },
        true);
    return record_class;
}

} // namespace qw::app

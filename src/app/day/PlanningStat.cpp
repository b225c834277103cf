/*
 * Declares the PlanningStat record class on first use, with a text time_planning column and a day
 * column defaulting to "0000-00-00", and with no task check.
 */
#include "app/day/PlanningStat.h"

#include "app/day/RecordSupport.h"

namespace qw::app {

runtime::Class& PlanningStat::record_class()
{
    static runtime::Class& record_class = define_record_type("PlanningStat",
        { { runtime::Value::symbol("time_planning"), runtime::Value::symbol("string") },
            { runtime::Value::symbol("day"), column_type("string", "0000-00-00") } },
        false);
    return record_class;
}

} // namespace qw::app

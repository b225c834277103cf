/*
 * Declares the KeyVal record type once, at the first call, with a text key and a text value and no
 * further options.
 */
#include "app/day/KeyVal.h"

#include "app/day/RecordSupport.h"

namespace qw::app {

runtime::Class& KeyVal::record_class()
{
    static runtime::Class& record_class = define_record_type("KeyVal",
        { { runtime::Value::symbol("key"), runtime::Value::symbol("string") },
            { runtime::Value::symbol("val"), runtime::Value::symbol("string") } },
        false);
    return record_class;
}

} // namespace qw::app

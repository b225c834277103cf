#pragma once

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class Record;

// Form descriptions of records (ModelLayer::Formwork): `to_formwork` describes a record as
// {sections: [{rows: [...], title:}, ...], title:}, one row per ordinary column (not `id`,
// not the automatic date fields unless asked, no association or key column) with its row
// type, a title and placeholder made from the column name, and its value (dates and times
// as seconds since 1970), merged with the column's `formwork` option, whose `section`
// entry puts the row into that section (made when the class declared none of that name).
// `from_formwork!` assigns a filled form's values back through the writers.
class Formwork {
public:
    // What including ModelLayer::Formwork into a class does (its `included` hook calls
    // this): the mixin, and the class-level `has_formwork_sections`.
    static void include_into(runtime::Class& record_class);

    static runtime::Value to_formwork(Record& record, const runtime::Value& title = runtime::Value(), bool expose_auto_date_fields = false,
        const runtime::Value& first_section_title = runtime::Value());
    static void from_formwork(Record& record, const runtime::Value& data);
    static bool should_return(Record& record, const runtime::Value& column);
    static runtime::Value returnable_columns(Record& record);

    static void register_module();
};

} // namespace qw::model

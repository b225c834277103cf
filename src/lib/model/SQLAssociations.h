#pragma once

#include <functional>
#include <memory>

#include "runtime/Value.h"

namespace qw::model {

class Column;
class Record;

// The SQL adapter's side of associations: one relation per association column and
// record, built at its first use and kept by the record; the association readers; and
// the saving of loaded associated records around a record's own INSERT or UPDATE, all in
// the save's one transaction.
//
// A save is all or nothing: when an associated record's save answers false, the owner's
// save answers false, the transaction is rolled back, and every record saved in it (the
// owner too) gets back its id and its new and dirty flags.
class SQLAssociations {
public:
    // The relation object of the column (nil for a column that is no association).
    static runtime::Value relation(Record& record, const std::shared_ptr<Column>& column);

    // Saves the loaded belongs_to records before the record's own statement, and the
    // loaded has_many and has_one records after it; false when one of those saves answered
    // false (the open transaction is then rolled back).
    static bool save_loaded_belongs_to(const runtime::Value& record, const runtime::Value& options);
    static bool save_loaded_has_many_has_one(const runtime::Value& record, const runtime::Value& options);

    // Runs a top-level save (or joins the save running on this thread); when it answers
    // false or is rolled back, every record saved in it gets its state back.
    static runtime::Value run_save(const std::function<runtime::Value()>& save);
    // Notes a record's state at the start of its save within the running save.
    static void note_save(Record& record);

    static void register_operations();
};

} // namespace qw::model

#pragma once

#include "lib/model/SQLDBAdapter.h"

namespace qw::model {

// What is particular to SQLite: the column types and the id of the last inserted row.
// Text columns are declared with the NOCASE collation, so they compare and sort without
// regard to the case of ASCII letters.
class SQLite3Adapter : public SQLDBAdapter {
public:
    std::string db_column_type(const runtime::Value& type) const override;
    // A hash column stores its dictionary as JSON text (read back as that text).
    // A date or date-time column stores whole seconds since 1970 and reads back the local
    // time of that many seconds.
    runtime::Value to_db_type(const runtime::Value& type, const runtime::Value& value) const override;
    runtime::Value from_db_type(const runtime::Value& type, const runtime::Value& value) const override;
    // The id SQLite gave the row last inserted on this adapter's connection; run it in
    // the transaction of the INSERT.
    runtime::Value last_insert_row_id();

protected:
    using SQLDBAdapter::SQLDBAdapter;
};

} // namespace qw::model

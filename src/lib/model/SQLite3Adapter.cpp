/*
 * Maps model column types to SQLite storage and converts values on their way in and out.
 * db_column_type names the declared column type, to_db_type writes a hash as JSON text and a time
 * or number as whole seconds, and from_db_type turns stored seconds back into a time for date and
 * date-time columns only. last_insert_row_id reads the new row's id through the adapter's own
 * statement path.
 */
#include "lib/model/SQLite3Adapter.h"

#include "lib/conveniences/Json.h"
#include "lib/model/EmptyResponseError.h"
#include "runtime/Dictionary.h"
#include "runtime/TypeError.h"

#include <cmath>
#include "runtime/List.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Value;

std::string SQLite3Adapter::db_column_type(const Value& type) const
{
    if (type.isSymbol()) {
        const std::string& name = type.asSymbol().name();
        // Booleans, dates and belongs_to ids all go to integer columns; any other symbol, or a
        // type that is not a symbol, gets text.
        if (name == "integer" || name == "belongs_to_id" || name == "boolean" || name == "date" || name == "datetime")
            return "integer";
        if (name == "float")
            return "real";
    }
    return "text collate nocase";
}

Value SQLite3Adapter::to_db_type(const Value& type, const Value& value) const
{
    // The symbols are made once, not on every call.
    static const runtime::Symbol hash("hash"), date("date"), datetime("datetime");
    if (value.isNil() || !type.isSymbol())
        return value;
    if (type.asSymbol() == hash)
        return Value(conveniences::Json::generate(value));
    if (type.asSymbol() == date || type.asSymbol() == datetime) {
        if (value.isTime())
            return Value(value.asTime().to_i());
        // A number is floored, so 12.9 stores 12 and -0.5 stores -1.
        if (value.isNumber())
            return Value(static_cast<std::int64_t>(std::floor(value.asFloat())));
    }
    return value;
}

Value SQLite3Adapter::from_db_type(const Value& type, const Value& value) const
{
    static const runtime::Symbol date("date"), datetime("datetime");
    // Hash columns are not decoded here, so a hash reads back as its JSON text.
    if (value.isNil() || !type.isSymbol() || !(type.asSymbol() == date || type.asSymbol() == datetime))
        return value;
    if (!value.isNumber())
        throw runtime::TypeError("a stored date is not a number: " + value.inspect());
    // A stored 86400 becomes the time 86400 seconds after the epoch; a real such as 1.7 is floored
    // to 1 second first.
    return Value(runtime::Time::from_nanoseconds(
        static_cast<std::int64_t>(std::floor(value.asFloat())) * runtime::Time::nanoseconds_per_second));
}

Value SQLite3Adapter::last_insert_row_id()
{
    Value rows = build_sql_context("select", "SELECT last_insert_rowid() AS id").execute();
    // No row at all means the select failed; the adapter's last error carries SQLite's reason.
    if (!rows.isList() || rows.asList().empty())
        throw EmptyResponseError(last_error());
    // The id is read under the alias the statement gives it.
    return rows.asList()[0].asDictionary().fetch(Value("id"));
}

} // namespace qw::model

/*
 * Turns runtime values into SQL literal text. literal, for row values, accepts only nil, numbers,
 * booleans and texts. condition_literal, for comparisons, writes any value. literal hands numbers
 * and booleans to condition_literal, so both write them the same way.
 */
#include "lib/model/sqlite/SqlValue.h"

#include "lib/model/sqlite/SqlText.h"
#include "runtime/TypeError.h"

namespace qw::model {

using runtime::Value;

std::string SqlValue::literal(const Value& value)
{
    if (value.isNil())
        return "NULL";
    if (value.isNumber() || value.isBoolean())
        return condition_literal(value);
    if (value.isText())
        return SqlText::text_literal(value.asText());
    throw runtime::TypeError("cannot write " + value.inspect() + " into a statement: not a number, text, boolean or nil");
}

std::string SqlValue::condition_literal(const Value& value)
{
    if (value.isInteger())
        return std::to_string(value.asInteger());
    if (value.isFloat())
        return Value::formatFloat(value.asFloat());
    if (value.isBoolean())
        return value.isTrue() ? "1" : "0";
    if (value.isNil())
        return "''";
    if (value.isTime())
        return std::to_string(value.asTime().to_i());
    return SqlText::text_literal(value.toText());
}

} // namespace qw::model

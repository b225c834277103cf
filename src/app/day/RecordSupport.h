#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "lib/model/ModelClass.h"
#include "runtime/Class.h"
#include "runtime/Value.h"

namespace qw::app {

// Declares a record class of the day model once: its columns (name to type, or to a
// dictionary with `type`, `default` and `index`) and whether `task` must be present.
runtime::Class& define_record_type(const char* name, std::initializer_list<std::pair<runtime::Value, runtime::Value>> columns,
    bool task_required);

// A column option dictionary: {type:, default:}.
runtime::Value column_type(const char* type, runtime::Value default_value = runtime::Value(), bool index = false);

// The integer value of a stored value, read as a number: integers as they are, floats
// truncated, texts by their leading number; anything else, or a number too large, is 0.
std::int64_t integer_value(const runtime::Value& value);

} // namespace qw::app

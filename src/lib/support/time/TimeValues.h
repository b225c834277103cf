#pragma once

#include "lib/support/time/AdvanceOptions.h"
#include "lib/support/time/ChangeOptions.h"
#include "lib/support/time/Number.h"
#include "runtime/Value.h"

namespace qw::support {

class DurationObject;

// Conversions between the values of the object model and the time library's own types,
// shared by the by-name operations of times, dates and durations.

// An integer stays an integer; anything else is read as a float (TypeError otherwise).
Number number_from(const runtime::Value& v);
runtime::Value number_value(const Number& n);
// The duration a value holds, or null.
const DurationObject* duration_in(const runtime::Value& v);
// Options tables keyed by symbols (`years`, `days` …; `year`, `hour`, `usec` …); other
// keys are ignored, and `advance` also ignores keys whose value is nil.
AdvanceOptions advance_options(const runtime::Value& options);
ChangeOptions change_options(const runtime::Value& options);

} // namespace qw::support

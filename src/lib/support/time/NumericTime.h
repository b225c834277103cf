#pragma once

#include "lib/support/time/Number.h"
#include "runtime/Time.h"

// A number of seconds applied to a time: plain elapsed seconds, never a calendar step, so
// across a daylight-saving change the wall-clock time of the result shifts by the change.
// (A duration's own `ago` and `since` move the calendar instead.)
namespace qw::support {

// n seconds before or after the time (default: now).
runtime::Time ago(const Number& n, const runtime::Time& time);
runtime::Time ago(const Number& n);
runtime::Time until(const Number& n, const runtime::Time& time);
runtime::Time since(const Number& n, const runtime::Time& time);
runtime::Time since(const Number& n);
runtime::Time from_now(const Number& n);

// The date plus or minus n seconds: 86400 after a date is exactly one day of seconds later.
runtime::Time after(const Number& n, const runtime::Time& date);
runtime::Time before(const Number& n, const runtime::Time& date);
// n seconds from now.
runtime::Time hence(const Number& n);
// n seconds after 1970-01-01 00:00:00 UTC, in the local zone.
runtime::Time nsdate(const Number& n);

} // namespace qw::support

#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::conveniences {

// Registers the calendar queries and `delta` on Time by name, with the class-level
// now, today, tomorrow and yesterday. Part of the library's registration.
void registerCalendarOperations(runtime::Runtime& runtime);
// Registers the readers of dates and zones from text: String#nsdate and #nstimezone,
// Integer#nstimezone, Time.iso8601 and its two siblings, and the module functions of
// Garnish::DateParser.
void registerDatesFromText(runtime::Runtime& runtime);

} // namespace qw::conveniences

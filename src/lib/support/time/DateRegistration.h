#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// Registers the calendar date by name: the class Date with its class-level operations
// (construction, today, the week-start setting) and its own operations, and the module
// DateAndTime::Calculations of relative navigation, which both Date and Time include.
// Part of the library's registration, after the time arithmetic.
void registerDateOperations(runtime::Runtime& runtime);

} // namespace qw::support

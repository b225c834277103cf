#pragma once

#include "lib/conveniences/DateDetector.h"
#include "runtime/Object.h"

namespace qw::conveniences {

// A date found in a text, in the object model (NSTextCheckingResult): its `date`,
// `timeZone` (nil when the text names none) and `duration` in seconds.
class DateMatchObject : public runtime::Object {
public:
    explicit DateMatchObject(DateMatch match);

    static runtime::Value wrap(const DateMatch& match);
    // The matches as a list of objects, in text order.
    static runtime::Value wrap_all(const std::vector<DateMatch>& matches);
    const DateMatch& match() const { return match_; }

    // Defines the class and its readers; part of the library's registration.
    static void register_class();

private:
    DateMatch match_;
};

} // namespace qw::conveniences

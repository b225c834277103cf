/*
 * Wraps a Date as an object-model value of the class Date, which is defined through the runtime on
 * the first request and cached. It gives the wrapper value equality on year, month and day and a
 * hash built from the same fields.
 */
#include "lib/support/time/DateObject.h"

#include <functional>

#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

namespace {

// Set on the first classObject call and never reset afterwards.
runtime::Class* date_class = nullptr;

} // namespace

DateObject::DateObject(runtime::Class& c, const Date& d) : Object(c), date_(d)
{
    setInstanceVariable(runtime::Symbol("@value"), runtime::Value(d.to_time()));
}

runtime::Class& DateObject::classObject()
{
    if (!date_class) {
        auto& rt = runtime::Runtime::instance();
        date_class = &rt.defineClass("Date");
    }
    return *date_class;
}

runtime::Value DateObject::make(const Date& d)
{
    return runtime::Value(std::make_shared<DateObject>(classObject(), d));
}

bool DateObject::equals(const Object& other) const
{
    auto* o = dynamic_cast<const DateObject*>(&other);
    return o && o->date_ == date_;
}

std::size_t DateObject::hashCode() const
{
    // Packs (year × 16 + month) × 32 + day; since month < 16 and day < 32, distinct dates give
    // distinct keys, e.g. 2014-03-05 gives (32224 + 3) × 32 + 5 = 1031269.
    return std::hash<long long>()((static_cast<long long>(date_.year()) * 16 + date_.month()) * 32 + date_.day());
}

} // namespace qw::support

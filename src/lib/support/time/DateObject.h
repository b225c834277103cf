#pragma once

#include <memory>

#include "lib/support/time/Date.h"
#include "runtime/Object.h"

namespace qw::support {

// A calendar date as a value of the object model, of the class Date. It keeps its held
// time also as the instance variable @value, which is set once when it is made.
class DateObject : public runtime::Object {
public:
    DateObject(runtime::Class& c, const Date& d);

    // The class Date; registered by `registerDateOperations`.
    static runtime::Class& classObject();
    static runtime::Value make(const Date& d);

    const Date& date() const { return date_; }

    // Equal to another date with the same year, month and day.
    bool equals(const Object& other) const override;
    std::size_t hashCode() const override;
    // "Wed, 05 Mar 2014"; the text is the unpadded "2014-3-5".
    std::string inspect() const override { return date_.inspect(); }
    std::string toText() const override { return date_.to_s(); }
    // The inspection every object gives: class, address and instance variables.
    std::string default_inspect() const { return Object::inspect(); }
    std::shared_ptr<Object> duplicate() const override { return std::make_shared<DateObject>(*this); }

private:
    Date date_;
};

} // namespace qw::support

#pragma once

#include <memory>

#include "lib/support/time/Duration.h"
#include "runtime/Object.h"

namespace qw::support {

// A duration as a value of the object model, of the class CoreExt::Duration. It answers
// the duration's own operations by name and hands every other one to its value.
class DurationObject : public runtime::Object {
public:
    DurationObject(runtime::Class& c, Duration d) : Object(c), duration_(std::move(d)) {}

    // The class CoreExt::Duration; registered by `registerTimeOperations`.
    static runtime::Class& classObject();
    static runtime::Value make(Duration d);

    const Duration& duration() const { return duration_; }
    Duration& duration() { return duration_; }

    bool equals(const Object& other) const override;
    std::size_t hashCode() const override;
    std::string inspect() const override { return duration_.inspect(); }
    std::string toText() const override { return duration_.to_s(); }
    std::shared_ptr<Object> duplicate() const override { return std::make_shared<DurationObject>(*this); }

private:
    Duration duration_;
};

} // namespace qw::support

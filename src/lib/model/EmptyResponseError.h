#pragma once

#include <string>

#include "runtime/RuntimeError.h"

namespace qw::model {

// A query that the database could not run to its end: it could not be prepared, or a
// row step failed. Raised instead of answering the rows read so far, so that no reader
// mistakes a failure for fewer rows. `reason` is the database's message.
class EmptyResponseError : public runtime::RuntimeError {
public:
    explicit EmptyResponseError(std::string reason = {})
        : runtime::RuntimeError("Empty response from DB")
        , reason_(std::move(reason))
    {
    }

    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

} // namespace qw::model

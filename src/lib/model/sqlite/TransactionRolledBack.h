#pragma once

#include "runtime/StandardError.h"

namespace qw::model {

// A top-level transaction whose nested work failed was rolled back, even though the
// outer work caught that failure and went on: nothing of it was committed.
class TransactionRolledBack : public runtime::StandardError {
public:
    TransactionRolledBack()
        : runtime::StandardError("the transaction was rolled back after an error in its nested work; nothing was committed")
    {
    }
};

} // namespace qw::model

#pragma once

#include "lib/model/sqlite/DatabaseError.h"

namespace qw::model {

// Another connection held the file locked for longer than the busy timeout.
class DatabaseBusyError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace qw::model

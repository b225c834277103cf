#pragma once

#include <string>

namespace qw::app {

// A screen that can hold something typed which is not stored (never saved, or refused by
// the store): the quit question names it, since quitting drops it.
class UnsavedWork {
public:
    virtual ~UnsavedWork() = default;

    // A sentence saying what quitting now would lose, or "" while nothing waits.
    virtual std::string lostByQuitting() const = 0;
};

} // namespace qw::app

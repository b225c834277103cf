#pragma once

#include <memory>

namespace qw::app {

class Op;

// The process-wide objects that the start-up sequence sets once and everything else
// reads: the settings object (set by AppDelegate::initOP). Main thread only.
class Globals {
public:
    static const std::shared_ptr<Op>& op();
    static void set_op(std::shared_ptr<Op> op);
};

} // namespace qw::app

#pragma once

#include "platform/foundation/RunLoop.h"

namespace qw::platform {

// Holds a run loop in its modal state for as long as it lives: wrap a modal alert in
// one, so that timers wait until the alert has closed.
class ModalSession {
public:
    explicit ModalSession(RunLoop& loop) : loop_(loop) { loop_.enter_modal(); }
    ~ModalSession() { loop_.leave_modal(); }
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

private:
    RunLoop& loop_;
};

} // namespace qw::platform

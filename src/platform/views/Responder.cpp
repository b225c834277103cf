/*
 * Sends each event to the handler named for its type; the default handlers forward the event to
 * nextResponder, so it climbs the chain until an override stops forwarding or nextResponder is
 * null.
 */
#include "platform/views/Responder.h"

namespace qw::platform {

void Responder::dispatch(const Event& e)
{
    using T = Event::Type;
    switch (e.type()) {
    case T::LeftMouseDown: mouseDown(e); break;
    case T::LeftMouseUp: mouseUp(e); break;
    case T::LeftMouseDragged: mouseDragged(e); break;
    case T::RightMouseDown: rightMouseDown(e); break;
    case T::RightMouseUp: rightMouseUp(e); break;
    case T::MouseMoved: mouseMoved(e); break;
    case T::MouseEntered: mouseEntered(e); break;
    case T::MouseExited: mouseExited(e); break;
    case T::ScrollWheel: scrollWheel(e); break;
    case T::KeyDown: keyDown(e); break;
    case T::KeyUp: keyUp(e); break;
    case T::FlagsChanged: flagsChanged(e); break;
    }
}

} // namespace qw::platform

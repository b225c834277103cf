/*
 * Factory functions for mouse, key and scroll events, each stamping its event with the main run
 * loop's current time in seconds, plus the test that sorts event types into mouse and key.
 */
#include "platform/views/Event.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace qw::platform {

namespace {
double loopSeconds()
{
    RunLoop* loop = RunLoop::main();
    // The loop's time is converted to seconds as a double; without a main loop every event is
    // stamped 0.
    return loop ? std::chrono::duration<double>(loop->now()).count() : 0;
}
} // namespace

Event Event::mouse(Type type, Point locationInWindow, std::uint32_t modifiers, int clickCount)
{
    Event e;
    e.m_type = type;
    e.m_location = locationInWindow;
    e.m_modifiers = modifiers;
    // A click count is kept only for button presses and releases; for example,
    // mouse(LeftMouseDragged, p, 0, 2) stores 0.
    e.m_clickCount = type == Type::LeftMouseDown || type == Type::LeftMouseUp || type == Type::RightMouseDown ||
                             type == Type::RightMouseUp
                         ? clickCount
                         : 0;
    e.m_timestamp = loopSeconds();
    return e;
}

Event Event::key(Type type, std::string characters, std::string charactersIgnoringModifiers, std::uint16_t keyCode,
                 std::uint32_t modifiers, bool isRepeat)
{
    Event e;
    e.m_type = type;
    e.m_characters = std::move(characters);
    e.m_charactersIgnoringModifiers = std::move(charactersIgnoringModifiers);
    e.m_keyCode = keyCode;
    // The physical key starts out equal to the key code; callers that know the real key override
    // it with setPhysicalKey.
    e.m_physicalKey = keyCode;
    e.m_modifiers = modifiers;
    e.m_repeat = isRepeat;
    e.m_timestamp = loopSeconds();
    return e;
}

Event Event::scroll(Point locationInWindow, double deltaX, double deltaY, std::uint32_t modifiers)
{
    Event e;
    e.m_type = Type::ScrollWheel;
    e.m_location = locationInWindow;
    e.m_deltaX = deltaX;
    e.m_deltaY = deltaY;
    e.m_modifiers = modifiers;
    e.m_timestamp = loopSeconds();
    return e;
}

bool Event::isMouseEvent() const
{
    // Every type that is not KeyDown, KeyUp or FlagsChanged counts as a mouse event, including
    // ScrollWheel, MouseEntered and MouseExited.
    switch (m_type) {
    case Type::KeyDown:
    case Type::KeyUp:
    case Type::FlagsChanged:
        return false;
    default:
        return true;
    }
}

} // namespace qw::platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Point.h"

namespace qw::platform {

class TrackingArea;
class Window;

// One input event, as the desktop host or a test makes it and the application routes
// it. Mouse locations are in the window's base coordinates (origin bottom-left, y up).
class Event {
public:
    enum class Type {
        LeftMouseDown,
        LeftMouseUp,
        LeftMouseDragged,
        RightMouseDown,
        RightMouseUp,
        MouseMoved,
        MouseEntered,
        MouseExited,
        ScrollWheel,
        KeyDown,
        KeyUp,
        FlagsChanged,
    };

    // Modifier flags; `deviceIndependentMask` keeps the keys a user holds and drops
    // device bits. NumLock is never reported.
    enum Modifier : std::uint32_t {
        CapsLock = 1u << 16,
        Shift = 1u << 17,
        Control = 1u << 18,
        Option = 1u << 19,
        Command = 1u << 20,
        NumericPad = 1u << 21,
        Function = 1u << 23,
        DeviceIndependentMask = 0xffff0000u,
    };

    static Event mouse(Type type, Point locationInWindow, std::uint32_t modifiers = 0, int clickCount = 1);
    static Event key(Type type, std::string characters, std::string charactersIgnoringModifiers,
                     std::uint16_t keyCode, std::uint32_t modifiers = 0, bool isRepeat = false);
    static Event scroll(Point locationInWindow, double deltaX, double deltaY, std::uint32_t modifiers = 0);

    Type type() const { return m_type; }
    bool isMouseEvent() const;
    bool isKeyEvent() const { return m_type == Type::KeyDown || m_type == Type::KeyUp || m_type == Type::FlagsChanged; }

    Point locationInWindow() const { return m_location; }
    std::uint32_t modifierFlags() const { return m_modifiers; }
    int clickCount() const { return m_clickCount; }
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }

    const std::string& characters() const { return m_characters; }
    const std::string& charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
    std::uint16_t keyCode() const { return m_keyCode; }
    void setKeyCode(std::uint16_t code) { m_keyCode = code; }
    bool isARepeat() const { return m_repeat; }
    // Which physical key made the event: the same for the key's press, its repeats and its
    // release, whatever Shift, Caps Lock or the keyboard layout did meanwhile, and never the
    // same for two keys held together. The desktop names the keyboard's own key; an event
    // made by key code alone (a test, a synthetic key) is named by its code. `NoKey` for
    // text that no key of its own typed (a composed character an input method delivers).
    std::uint32_t physicalKey() const { return m_physicalKey; }
    void setPhysicalKey(std::uint32_t key) { m_physicalKey = key; }
    static constexpr std::uint32_t NoKey = 0xffffffffu;

    // Seconds on the run loop's clock when the event was made (0 without a loop).
    double timestamp() const { return m_timestamp; }
    void setTimestamp(double t) { m_timestamp = t; }

    // The window the event belongs to; the application sends key events without one to
    // the key window.
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    void setWindow(const std::shared_ptr<Window>& w) { m_window = w; }

    // For entered and exited events: the tracking area that produced them.
    std::shared_ptr<TrackingArea> trackingArea() const { return m_trackingArea.lock(); }
    void setTrackingArea(const std::shared_ptr<TrackingArea>& a) { m_trackingArea = a; }

private:
    Type m_type = Type::MouseMoved;
    Point m_location;
    std::uint32_t m_modifiers = 0;
    int m_clickCount = 0;
    double m_deltaX = 0;
    double m_deltaY = 0;
    std::string m_characters;
    std::string m_charactersIgnoringModifiers;
    std::uint16_t m_keyCode = 0;
    std::uint32_t m_physicalKey = NoKey;
    bool m_repeat = false;
    double m_timestamp = 0;
    std::weak_ptr<Window> m_window;
    std::weak_ptr<TrackingArea> m_trackingArea;
};

// Key codes of the keys the program tests by number.
namespace KeyCode {
inline constexpr std::uint16_t Return = 36;
inline constexpr std::uint16_t Tab = 48;
inline constexpr std::uint16_t Space = 49;
inline constexpr std::uint16_t Delete = 51;
inline constexpr std::uint16_t Escape = 53;
inline constexpr std::uint16_t LeftArrow = 123;
inline constexpr std::uint16_t RightArrow = 124;
inline constexpr std::uint16_t DownArrow = 125;
inline constexpr std::uint16_t UpArrow = 126;
} // namespace KeyCode

} // namespace qw::platform

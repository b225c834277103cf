#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/Rect.h"

namespace qw::platform {

class Responder;

// A rectangle of a view that reports the pointer entering, leaving and moving inside it
// to its owner. The rectangle is in the view's coordinates; with InVisibleRect it follows
// the view's visible rectangle instead.
class TrackingArea {
public:
    enum Option : std::uint32_t {
        MouseEnteredAndExited = 0x01,
        MouseMoved = 0x02,
        CursorUpdate = 0x04,
        ActiveWhenFirstResponder = 0x10,
        ActiveInKeyWindow = 0x20,
        ActiveInActiveApp = 0x40,
        ActiveAlways = 0x80,
        AssumeInside = 0x100,
        InVisibleRect = 0x200,
        EnabledDuringMouseDrag = 0x400,
    };

    TrackingArea(Rect rect, std::uint32_t options, const std::shared_ptr<Responder>& owner)
        : m_rect(rect), m_options(options), m_owner(owner)
    {
    }

    Rect rect() const { return m_rect; }
    std::uint32_t options() const { return m_options; }
    std::shared_ptr<Responder> owner() const { return m_owner.lock(); }

private:
    Rect m_rect;
    std::uint32_t m_options;
    std::weak_ptr<Responder> m_owner;
};

} // namespace qw::platform

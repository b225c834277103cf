#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Rect.h"

namespace qw::platform {

// A monitor, with its frame in global coordinates: origin at the primary monitor's
// bottom-left corner, y up. The desktop host reports the real ones; without a host
// (tests) there is one 1920 × 1080 screen.
class Screen {
public:
    Screen(Rect frame, Rect visibleFrame, std::string name = {})
        : m_frame(frame), m_visibleFrame(visibleFrame), m_name(std::move(name))
    {
    }

    Rect frame() const { return m_frame; }
    Rect visibleFrame() const { return m_visibleFrame; }
    const std::string& name() const { return m_name; }

    // The primary monitor first.
    static const std::vector<Screen>& screens();
    static const Screen& mainScreen() { return screens().front(); }
    // Replaces the list (the host on start and on every change); an empty list brings
    // back the default screen.
    static void setScreens(std::vector<Screen> screens);

private:
    Rect m_frame;
    Rect m_visibleFrame;
    std::string m_name;
};

} // namespace qw::platform

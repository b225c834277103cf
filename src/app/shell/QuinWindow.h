#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/views/Event.h"
#include "platform/views/Window.h"

namespace qw::app {

class PanelController;

// The overlay's window: borderless, yet it may become the key window; a key released
// on the home screen that is a letter or a digit, typed without Ctrl, Alt or Super,
// starts a Future Note with it.
class QuinWindow : public platform::Window {
public:
    explicit QuinWindow(platform::Rect frame);

    bool canBecomeKeyWindow() const override { return true; }
    void setPanel(const std::shared_ptr<PanelController>& panel) { m_panel = panel; }
    void keyUp(const platform::Event& event) override;
    // A key released here whose press went elsewhere (to the quit question, or to the
    // global hot key that hid or showed the overlay) is no keystroke of the overlay's. A
    // key pressed with Ctrl, Alt or Super is released with them, also when they were let
    // go first.
    void sendEvent(const platform::Event& event) override;
    void resignKeyWindow() override { m_keysDown.clear(); }
    // The overlay shown again: no key was pressed here while it was hidden, whatever
    // presses before the hiding left behind.
    void forgetPressedKeys() { m_keysDown.clear(); }

    // Whether a released key may start a note: typed without Ctrl, Alt or Super (a chord
    // is a shortcut, whatever characters it carries), with at least one character, and
    // letters and digits only.
    static bool startsNote(const platform::Event& event);

    // Ctrl, Alt and Super: a key typed with one of them is a shortcut.
    static constexpr std::uint32_t chordKeys = platform::Event::Command | platform::Event::Option | platform::Event::Control;

private:
    std::weak_ptr<PanelController> m_panel;
    // The keys pressed here and not yet released, with the chord keys of their latest
    // presses.
    std::map<std::uint16_t, std::uint32_t> m_keysDown;
};

} // namespace qw::app

#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/views/Window.h"

namespace qw::app {

class PanelController;

// The overlay's window: borderless, yet it may become the key window; a key released
// on the home screen that is a letter or a digit starts a Future Note with it.
class QuinWindow : public platform::Window {
public:
    explicit QuinWindow(platform::Rect frame);

    bool canBecomeKeyWindow() const override { return true; }
    void setPanel(const std::shared_ptr<PanelController>& panel) { m_panel = panel; }
    void keyUp(const platform::Event& event) override;
    // A key released here whose press went elsewhere (to the quit question, or to the
    // global hot key that hid or showed the overlay) is no keystroke of the overlay's.
    void sendEvent(const platform::Event& event) override;
    void resignKeyWindow() override { m_keysDown.clear(); }

    // Whether a released key's characters may start a note: at least one character,
    // and letters and digits only.
    static bool startsNote(const std::string& characters);

private:
    std::weak_ptr<PanelController> m_panel;
    std::set<std::uint16_t> m_keysDown;
};

} // namespace qw::app

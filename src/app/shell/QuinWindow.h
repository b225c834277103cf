#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/views/Event.h"
#include "platform/views/Window.h"

namespace qw::app {

class PanelController;

// The overlay's window: borderless, yet it may become the key window; a key released
// on the home screen that is a letter or a digit, typed without Ctrl, Alt or Super,
// starts a Future Note with it.
//
// A key means what its press typed. The window keeps the first press of each physical key
// it saw and hands the key's release on as that press made it: with the press's characters
// (the Shift and keyboard layout in force then) and its modifiers, whatever was let go
// before the key. The repeats of a held key change nothing of it, and go on only
// where the press acted: a repeat or a release whose press went elsewhere (to the quit
// question, to the hot key's grab, to another window or program, before the overlay was
// hidden) means nothing here and goes nowhere, and a key pressed on today's list repeats
// nowhere once another screen has taken its place.
//
// Typing on today's list often rolls: the next key goes down before the last comes up. The
// release that starts the note brings with it every letter and digit pressed on today's list
// and still held, in the order they were pressed, so that none is lost; their own releases
// then add nothing.
class QuinWindow : public platform::Window {
public:
    explicit QuinWindow(platform::Rect frame);

    bool canBecomeKeyWindow() const override { return true; }
    void setPanel(const std::shared_ptr<PanelController>& panel) { m_panel = panel; }
    void keyUp(const platform::Event& event) override;
    // Keeps each key's press and gives its release the press's characters and modifiers
    // (see above); drops a release without a press seen here.
    void sendEvent(const platform::Event& event) override;
    void resignKeyWindow() override { m_keysDown.clear(); }
    // The overlay shown again: no key was pressed here while it was hidden, whatever
    // presses before the hiding left behind.
    void forgetPressedKeys() { m_keysDown.clear(); }

    // Whether a released key may start a note: typed without Ctrl, Alt or Super (a chord
    // is a shortcut, whatever characters it carries), with at least one character, and
    // letters and digits only.
    static bool startsNote(const platform::Event& event) { return startsNote(event.characters(), event.modifierFlags()); }
    static bool startsNote(std::string_view characters, std::uint32_t modifiers);

    // Ctrl, Alt and Super: a key typed with one of them is a shortcut.
    static constexpr std::uint32_t chordKeys = platform::Event::Command | platform::Event::Option | platform::Event::Control;

private:
    // What a press typed: its characters and modifiers, when it came, and where.
    struct Press {
        std::string characters;
        std::string charactersIgnoringModifiers;
        std::uint32_t modifiers = 0;
        std::uint64_t order = 0;
        // Pressed while today's list was up.
        bool onHome = false;
        // Handed to a note already, with the release of another key.
        bool noted = false;
    };
    bool homeIsUp() const;
    // The note's first text, for the release of `released` on today's list: the letters and
    // digits of the keys pressed there and still held, with it, in the order pressed; they
    // count as noted.
    std::string noteText(const Press& released);

    std::weak_ptr<PanelController> m_panel;
    // The keys pressed here and not yet released, by physical key, each with the press that
    // began it.
    std::map<std::uint32_t, Press> m_keysDown;
    std::uint64_t m_presses = 0;
    // The press of the release being handed on, while it is.
    std::optional<Press> m_releasing;
};

} // namespace qw::app

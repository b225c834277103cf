#pragma once

#include <cstdint>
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
// A key means what its press typed: the window's record of held keys hands its release on
// with the press's characters and modifiers, and drops a repeat or a release whose press went
// elsewhere (see HeldKeys). Here a key pressed on today's list also repeats nowhere once
// another screen has taken the list's place.
//
// Typing on today's list often rolls: the next key goes down before the last comes up. The
// release that starts the note brings with it every key that types text (a letter, a digit,
// a blank, a mark) pressed on today's list and still held, from the first letter or digit
// on, in the order they were pressed, so that none is lost; those keys then act nowhere
// else.
class QuinWindow : public platform::Window {
public:
    explicit QuinWindow(platform::Rect frame);

    bool canBecomeKeyWindow() const override { return true; }
    void setPanel(const std::shared_ptr<PanelController>& panel) { m_panel = panel; }
    void keyUp(const platform::Event& event) override;
    void sendEvent(const platform::Event& event) override;

    // Whether a released key may start a note: typed without Ctrl, Alt or Super (a chord
    // is a shortcut, whatever characters it carries), with at least one character, and
    // letters and digits only.
    static bool startsNote(const platform::Event& event) { return startsNote(event.characters(), event.modifierFlags()); }
    static bool startsNote(std::string_view characters, std::uint32_t modifiers);
    // Whether a key typed text that a note takes: not a chord, with at least one character,
    // and no control or function key's character.
    static bool typesText(std::string_view characters, std::uint32_t modifiers);

    // Ctrl, Alt and Super: a key typed with one of them is a shortcut.
    static constexpr std::uint32_t chordKeys = platform::Event::Command | platform::Event::Option | platform::Event::Control;

private:
    // Where a held key's press acted, kept with the press in the window's record.
    enum PressMarks : std::uint32_t {
        // Pressed while today's list was up.
        OnHome = 1u << 0,
        // Its text went to a note with another key's release.
        Noted = 1u << 1,
    };
    bool homeIsUp() const;
    // The text of the keys rolled with `released` on today's list, from the first letter or
    // digit on, in the order pressed; they are marked noted, as the released key is.
    std::string takeRolledText(const platform::Event& released);

    std::weak_ptr<PanelController> m_panel;
};

} // namespace qw::app

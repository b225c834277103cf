#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace qw::platform::desktop {

// When the keyboard that a grab of ours froze goes on; rules only, no display, so that a
// table of made-up steps can ask them.
//
// A hold begins at a press of a hot key that froze the keyboard (the server keeps every
// key typed after it), or at a hiding that begins while a window of ours has the keyboard
// (a grab is made for it). It ends at the latest `patience` after it began, whatever the
// program does meanwhile. Before that:
// - after a press, the keys wait for the program's word on what the press did: a window of
//   ours shown to take the keyboard keeps them until the focus is in one of ours; nothing
//   to wait for lets them go at once;
// - a hiding keeps them until the window manager has given the focus to another program's
//   window, so that they reach it whole instead of the window going away.
class KeyboardHold {
public:
    using Time = std::chrono::milliseconds;
    // Where the server's keyboard focus is, at a look.
    enum class Focus { Ours, Program, Nowhere };
    // What the hold waits for.
    enum class Wait { Word, Ours, Program };
    // What becomes of the keyboard at a step: kept, let go, or let go once the window of ours
    // that has the focus has been told that the keyboard came.
    enum class Step { Keep, LetGo, Arrived };

    static constexpr Time patience { 500 };
    // How often the focus is asked while a hold waits for it.
    static constexpr Time look { 5 };

    // A press of a hot key froze the keyboard.
    void pressed(Time now, std::uint64_t press);
    // A hiding began while one of our windows has the focus: answers whether a hold must be
    // made for it (none holds the keyboard yet); one that holds it now waits for another
    // program's window instead.
    bool hiding(Time now);
    // The program's word on what a press did: whether a window of ours waits for the
    // keyboard. A word about a press whose hold has ended changes nothing.
    void word(std::uint64_t press, bool oursAwaited);

    bool holding() const { return m_hold.has_value(); }
    // Whether the next step needs to know where the focus is.
    bool asksTheFocus() const { return m_hold && m_hold->wait != Wait::Word && !m_hold->letGo; }
    // When the next step is due: at once, after a look's interval, or at the bound.
    std::optional<Time> due(Time now) const;
    // The step now; `focus` is where the focus is, when asksTheFocus(). Any step but Keep
    // ends the hold.
    Step step(Time now, std::optional<Focus> focus);

private:
    struct Hold {
        Time until;
        std::uint64_t press = 0;
        Wait wait = Wait::Word;
        // Nothing to wait for: let go at the next step.
        bool letGo = false;
        // When the focus is next asked, while it is waited for.
        std::optional<Time> look;
    };
    std::optional<Hold> m_hold;
};

} // namespace qw::platform::desktop

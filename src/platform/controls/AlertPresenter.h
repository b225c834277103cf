#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qw::platform {

class Alert;

// Shows an alert to the user: the desktop host's native dialog, or the scripted one
// below. Alert::runModal calls present() on the main thread with the main run loop
// already in its modal state (timers wait; posted work still runs), so a presenter may
// run a nested loop of its own while it waits for the user.
//
// present() reads alert.messageText(), alert.informativeText(), alert.buttonTitles()
// (first button first; it is the default button, and a button titled "Cancel" answers
// Escape) and alert.alertStyle(), and answers the index of the chosen button, or
// nothing when the dialog was closed without one. It must not throw.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual std::optional<std::size_t> present(const Alert& alert) = 0;
    // Whether what it presents reaches a person at all (false without a display).
    virtual bool reachesAPerson() const { return true; }
    // Closes the alert's presentation, if it is being presented, as though the user had
    // closed it without a button: its present() answers "Cancel" where there is one, else
    // nothing, once control returns to it. Other alerts being presented, under it or over
    // it, stay up. Called from inside a presentation (a timer, an event or a hot key
    // handled while the alert waits). The same for every presenter: each one's present()
    // keeps a Presentation for as long as it waits.
    void abortModal(const Alert& alert);

    // The answer of a dialog closed without a button: the button titled "Cancel" if
    // there is one.
    static std::optional<std::size_t> closedWithoutAButton(const std::vector<std::string>& buttons);

protected:
    // One alert being presented, from the time present() shows it until present() has its
    // answer: an object on present()'s stack, known to abortModal for its lifetime.
    // `close` closes what shows it (a native dialog) when abortModal ends it, at most once;
    // a presenter without one reads aborted() once control returns to it.
    class Presentation {
    public:
        Presentation(AlertPresenter& presenter, const Alert& alert, std::function<void()> close = {});
        ~Presentation();
        Presentation(const Presentation&) = delete;
        Presentation& operator=(const Presentation&) = delete;

        bool aborted() const { return m_aborted; }

    private:
        friend class AlertPresenter;
        AlertPresenter& m_presenter;
        const Alert& m_alert;
        std::function<void()> m_close;
        bool m_aborted = false;
    };

private:
    // The presentations under way, the innermost last: each runs inside the one before it.
    std::vector<Presentation*> m_presenting;
};

// The headless presenter: answers the scripted button indexes in order and, once they
// run out, the first button. Keeps what it was shown. `whilePresented` runs inside each
// presentation, while the loop is modal (tests advance time there).
class ScriptedAlertPresenter : public AlertPresenter {
public:
    struct Shown {
        std::string messageText;
        std::string informativeText;
        std::vector<std::string> buttonTitles;
    };

    void answer(std::optional<std::size_t> buttonIndex) { m_script.push_back(buttonIndex); }
    std::function<void(const Alert&)> whilePresented;
    const std::vector<Shown>& shown() const { return m_shown; }

    // A presentation that abortModal ended (whilePresented called it) answers as a dialog
    // closed without a button, and leaves its scripted answer for the next.
    std::optional<std::size_t> present(const Alert& alert) override;

private:
    std::deque<std::optional<std::size_t>> m_script;
    std::vector<Shown> m_shown;
};

} // namespace qw::platform

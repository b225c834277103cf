#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Object.h"

namespace qw::platform {

class AlertPresenter;

// A modal question: a message, an informative text and buttons. runModal shows it
// through the installed presenter, holding the main run loop in its modal state until
// the user answers, and answers the platform's code of the chosen button.
class Alert : public runtime::Object {
public:
    enum Style { Warning = 0, Informational = 1, Critical = 2 };
    // The first button answers 1000, the second 1001, and so on.
    static constexpr std::int64_t FirstButtonReturn = 1000;
    // A dialog closed without choosing a button.
    static constexpr std::int64_t CancelResponse = 0;

    Alert();
    explicit Alert(runtime::Class& cls);

    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text) { m_messageText = std::move(text); }
    const std::string& informativeText() const { return m_informativeText; }
    void setInformativeText(std::string text) { m_informativeText = std::move(text); }
    int alertStyle() const { return m_style; }
    void setAlertStyle(int style) { m_style = style; }
    // Buttons appear in the order they are added. An alert without buttons shows "OK".
    void addButtonWithTitle(std::string title) { m_buttons.push_back(std::move(title)); }
    std::vector<std::string> buttonTitles() const;

    std::int64_t runModal();
    // Ends this alert, while it runs modally, as closed without a button: its runModal
    // answers the "Cancel" button's code where it has one, else CancelResponse. Another
    // alert running modally meanwhile (asked before it, or under it) is left waiting.
    void abortModal();

    // The presenter every alert uses; a ScriptedAlertPresenter until the desktop host
    // installs its own. Answers the one it replaces.
    static std::shared_ptr<AlertPresenter> setPresenter(std::shared_ptr<AlertPresenter> presenter);
    static AlertPresenter& presenter();

private:
    std::string m_messageText;
    std::string m_informativeText;
    int m_style = Warning;
    std::vector<std::string> m_buttons;
};

} // namespace qw::platform

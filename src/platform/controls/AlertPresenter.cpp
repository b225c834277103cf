/*
 * Tracks the alert presentations under way, so abortModal can find and end one, and gives the
 * scripted presenter its answers. A Presentation adds itself to m_presenting when constructed and
 * removes itself when destroyed, so the vector follows the nested present() calls on the stack.
 * abortModal marks matching entries and runs their close callback. ScriptedAlertPresenter reads
 * that mark after whilePresented returns and then answers as for a dialog closed without a button.
 */
#include "platform/controls/AlertPresenter.h"

#include "platform/controls/Alert.h"

#include <algorithm>
#include <utility>

namespace qw::platform {

AlertPresenter::Presentation::Presentation(AlertPresenter& presenter, const Alert& alert, std::function<void()> close)
    : m_presenter(presenter), m_alert(alert), m_close(std::move(close))
{
    // Appended last, so a presentation started inside another one comes after it.
    m_presenter.m_presenting.push_back(this);
}

AlertPresenter::Presentation::~Presentation()
{
    auto& presenting = m_presenter.m_presenting;
    // Found by search rather than popped from the back, so the right entry goes even if
    // presentations end out of order.
    presenting.erase(std::find(presenting.begin(), presenting.end(), this));
}

void AlertPresenter::abortModal(const Alert& alert)
{
    // Closing a native dialog only asks its loop to end: every presentation is still
    // under way when this returns. By index all the same, whatever a close does.
    for (std::size_t i = 0; i < m_presenting.size(); ++i) {
        Presentation* presentation = m_presenting[i];
        // The aborted mark makes a second abortModal for the same alert do nothing, so close runs
        // at most once.
        if (&presentation->m_alert != &alert || presentation->m_aborted)
            continue;
        presentation->m_aborted = true;
        if (presentation->m_close)
            presentation->m_close();
    }
}

std::optional<std::size_t> AlertPresenter::closedWithoutAButton(const std::vector<std::string>& buttons)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == "Cancel")
            return i;
    return std::nullopt;
}

std::optional<std::size_t> ScriptedAlertPresenter::present(const Alert& alert)
{
    m_shown.push_back({alert.messageText(), alert.informativeText(), alert.buttonTitles()});
    bool aborted = false;
    {
        Presentation presentation(*this, alert);
        if (whilePresented)
            whilePresented(alert);
        aborted = presentation.aborted();
    }
    if (aborted)
        return closedWithoutAButton(alert.buttonTitles());
    if (m_script.empty())
        return 0;
    auto answer = m_script.front();
    m_script.pop_front();
    return answer;
}

} // namespace qw::platform

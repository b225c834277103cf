/*
 * Builds and runs the modal quit question. ask sends analytics first, then builds a Quit/Cancel
 * alert whose text comes from informativeText fed by lostByQuitting. While the alert's modal loop
 * runs it sits on a stack, so asking and closeQuestions can see it. On "Quit" the work sessions
 * are saved, then the application is told to terminate.
 */
#include "app/shell/QuitConfirmation.h"

#include <memory>
#include <vector>

#include "app/Globals.h"
#include "app/activity/ProcessOperations.h"
#include "app/activity/WorkSessionController.h"
#include "app/shell/PanelController.h"
#include "platform/controls/Alert.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/views/Application.h"

#ifndef QW_SUPPORT_EMAIL
// Empty unless the build defines it, so informativeText leaves the support sentence out.
#define QW_SUPPORT_EMAIL ""
#endif

namespace qw::app {

std::string QuitConfirmation::supportEmail()
{
    return QW_SUPPORT_EMAIL;
}

std::string QuitConfirmation::informativeText(const std::string& supportEmail, const std::string& lost)
{
    // For no loss and no address the text is "\n", then the hiding sentence and "\n\n".
    std::string text = "\n";
    if (!lost.empty())
        text += lost + "\n\n";
    text += "You normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n";
    if (!supportEmail.empty())
        text += "If you're having trouble, email " + supportEmail + "\n\n";
    return text;
}

namespace {
// The quit questions up (the status menu can ask again under Ctrl+Q's), the first asked first.
std::vector<platform::Alert*>& questionsUp()
{
    static std::vector<platform::Alert*> up;
    return up;
}
} // namespace

bool QuitConfirmation::asking() { return !questionsUp().empty(); }

void QuitConfirmation::closeQuestions()
{
    // Iterates over a copy, so the list may change while the questions are aborted.
    for (platform::Alert* question : std::vector<platform::Alert*>(questionsUp()))
        question->abortModal();
}

bool QuitConfirmation::ask()
{
    sendAnalytics();
    auto alert = std::make_shared<platform::Alert>();
    alert->addButtonWithTitle("Quit");
    alert->addButtonWithTitle("Cancel");
    alert->setMessageText(MessageText);
    alert->setInformativeText(informativeText(supportEmail(), lostByQuitting()));
    std::int64_t answer = 0;
    {
        questionsUp().push_back(alert.get());
        // The guard pops even if runModal throws; nested questions push and pop in last-in,
        // first-out order.
        platform::ScopeGuard down([] { questionsUp().pop_back(); });
        answer = alert->runModal();
    }
    // Cancel, or an aborted question, returns without saving anything.
    if (answer != platform::Alert::FirstButtonReturn)
        return false;
    saveBeforeQuitting();
    platform::Application::shared().terminate();
    return true;
}

std::string QuitConfirmation::lostByQuitting()
{
    std::string lost;
    // Joins non-empty sentences with one space: "A." then "B." give "A. B."; two empty ones leave
    // "".
    const auto add = [&lost](const std::string& sentence) {
        if (!sentence.empty())
            lost += (lost.empty() ? "" : " ") + sentence;
    };
    if (const auto& sessions = Globals::work_sesh())
        add(sessions->lostByQuitting());
    if (const auto& panel = Globals::the_panel())
        add(panel->lostByQuitting());
    return lost;
}

void QuitConfirmation::saveBeforeQuitting()
{
    if (const auto& sessions = Globals::work_sesh())
        sessions->saveBeforeQuitting();
}

} // namespace qw::app

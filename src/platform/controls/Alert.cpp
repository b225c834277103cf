#include "platform/controls/Alert.h"

#include "platform/controls/AlertPresenter.h"
#include "platform/foundation/ModalSession.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/views/Application.h"

namespace qw::platform {

namespace {
std::shared_ptr<AlertPresenter>& installed()
{
    static std::shared_ptr<AlertPresenter> presenter = std::make_shared<ScriptedAlertPresenter>();
    return presenter;
}
} // namespace

std::optional<std::size_t> ScriptedAlertPresenter::present(const Alert& alert)
{
    m_shown.push_back({alert.messageText(), alert.informativeText(), alert.buttonTitles()});
    Presentation presentation{&alert};
    m_presenting.push_back(&presentation);
    {
        ScopeGuard done([this] { m_presenting.pop_back(); });
        if (whilePresented)
            whilePresented(alert);
    }
    if (presentation.aborted) {
        const auto buttons = alert.buttonTitles();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == "Cancel")
                return i;
        return std::nullopt;
    }
    if (m_script.empty())
        return 0;
    auto answer = m_script.front();
    m_script.pop_front();
    return answer;
}

Alert::Alert() : Alert(platformClass("NSAlert")) {}

Alert::Alert(runtime::Class& cls) : runtime::Object(cls) {}

std::vector<std::string> Alert::buttonTitles() const
{
    return m_buttons.empty() ? std::vector<std::string>{"OK"} : m_buttons;
}

std::int64_t Alert::runModal()
{
    std::optional<std::size_t> answer;
    {
        std::optional<ModalSession> session;
        if (RunLoop* loop = RunLoop::main())
            session.emplace(*loop);
        answer = presenter().present(*this);
    }
    // The question's dialog had the keyboard: what the user gave it passed the
    // application's own record of input by.
    Application::shared().inputRecordBroken();
    if (!answer || *answer >= buttonTitles().size())
        return CancelResponse;
    return FirstButtonReturn + static_cast<std::int64_t>(*answer);
}

void ScriptedAlertPresenter::abortModal(const Alert& alert)
{
    for (Presentation* presentation : m_presenting)
        if (presentation->alert == &alert)
            presentation->aborted = true;
}

void Alert::abortModal()
{
    presenter().abortModal(*this);
}

std::shared_ptr<AlertPresenter> Alert::setPresenter(std::shared_ptr<AlertPresenter> presenter)
{
    auto old = installed();
    installed() = presenter ? std::move(presenter) : std::make_shared<ScriptedAlertPresenter>();
    return old;
}

AlertPresenter& Alert::presenter() { return *installed(); }

} // namespace qw::platform

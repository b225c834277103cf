#include "platform/controls/Alert.h"

#include "platform/controls/AlertPresenter.h"
#include "platform/foundation/ModalSession.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

namespace qw::platform {

namespace {
std::shared_ptr<AlertPresenter>& installed()
{
    static std::shared_ptr<AlertPresenter> presenter = std::make_shared<ScriptedAlertPresenter>();
    return presenter;
}
} // namespace

Alert::Alert() : Alert(platformClass("NSAlert")) {}

Alert::Alert(runtime::Class& cls) : runtime::Object(cls) {}

std::vector<std::string> Alert::buttonTitles() const
{
    return m_buttons.empty() ? std::vector<std::string>{"OK"} : m_buttons;
}

std::int64_t Alert::runModal()
{
    std::optional<std::size_t> answer;
    // The question's dialog takes the keyboard: a key held in the key window is let go
    // there, whenever its release comes.
    if (auto key = Application::shared().keyWindow())
        key->keyboardLeft();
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

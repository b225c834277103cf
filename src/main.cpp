#include <clocale>
#include <csignal>
#include <memory>

#include <glib-unix.h>
#include <glib.h>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/controls/Registration.h"
#include "app/screens/Registration.h"
#include "app/shell/CommandKeys.h"
#include "app/shell/QuitConfirmation.h"
#include "app/shell/WindowController.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "lib/model/Registration.h"
#include "lib/web/Registration.h"
#include "lib/web/client/Transport.h"
#include "lib/support/Registration.h"
#include "platform/classes/Registration.h"
#include "platform/dates/DateSetup.h"
#include "platform/desktop/CanberraSoundService.h"
#include "platform/desktop/DesktopIdleTimeReader.h"
#include "platform/desktop/DesktopContext.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/LibnotifyNotificationCenter.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/desktop/LockFileSingleInstance.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/services/IdleTimeReader.h"
#include "platform/services/SystemSoundService.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/views/Application.h"

namespace {

struct SignalTarget {
    qw::platform::GLibRunLoop& loop;
    qw::platform::desktop::DesktopSession& desktop;
};

// SIGINT and SIGTERM end the program, after the last attempt to store what the work
// sessions keep for the database (as "Quit" makes it), also while a question waits for its
// answer: the question's dialog runs a loop of its own inside the main one, which would
// only stop once someone answered it.
gboolean quit_on_signal(gpointer data)
{
    auto* target = static_cast<SignalTarget*>(data);
    qw::app::QuitConfirmation::saveBeforeQuitting();
    target->loop.quit();
    if (auto* context = target->desktop.context())
        context->closeDialogs();
    return G_SOURCE_CONTINUE;
}

} // namespace

int main()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    qw::platform::setup_dates();
    qw::platform::registerLibrary();
    qw::support::registerLibrary();
    qw::conveniences::registerLibrary();
    qw::model::registerLibrary();
    qw::web::registerLibrary();
    qw::layout::registerLibrary();
    qw::app::registerControls();
    qw::app::registerScreens();

    // One copy per session: a later launch asks the running one to show itself and ends.
    qw::platform::desktop::LockFileSingleInstance instance(qw::platform::Bundle::mainBundle().bundleIdentifier());
    const auto claim = instance.claim();
    if (claim == qw::platform::SingleInstance::Claim::AnotherRuns) {
        qw::platform::Log::write("Quindleway is running already: it shows itself");
        instance.askRunningToShow();
        return 0;
    }
    if (claim == qw::platform::SingleInstance::Claim::Unavailable)
        qw::platform::Log::write("No single-instance claim could be made: a second launch would run beside this one");

    qw::platform::GLibRunLoop loop;
    qw::platform::RunLoop::install_main(&loop);
    qw::platform::desktop::DesktopSession desktop;
    qw::platform::desktop::LitehtmlEngine::install();
    SignalTarget signalTarget{loop, desktop};
    const guint interrupt = g_unix_signal_add(SIGINT, quit_on_signal, &signalTarget);
    const guint terminate = g_unix_signal_add(SIGTERM, quit_on_signal, &signalTarget);

    // The desktop's services: sounds, notifications and the idle time of this session.
    qw::platform::desktop::CanberraSoundService sounds;
    qw::platform::SystemSoundService::install(&sounds);
    qw::platform::desktop::LibnotifyNotificationCenter notifications;
    qw::platform::UserNotificationCenter::install(&notifications);
    qw::platform::IdleTimeReader::install(qw::platform::desktop::make_idle_time_reader());

    auto delegate = std::make_shared<qw::app::AppDelegate>();
    auto& application = qw::platform::Application::shared();
    application.setDelegate(delegate);
    qw::app::CommandKeys::install(application);
    application.setTerminateHandler([&loop] { loop.quit(); });
    application.finishLaunching();
    instance.setShowHandler([] {
        if (const auto& controller = qw::app::Globals::window_controller())
            controller->activateQuin();
    });

    int status = 1;
    if (!delegate->launchFailed()) {
        loop.run();
        status = 0;
    }
    // Requests still in flight are aborted, not waited for.
    qw::web::client::Transport::quit();
    // The program's objects go while the loop, the desktop and the services they use
    // are still there.
    application.setDelegate(nullptr);
    delegate.reset();
    qw::app::Globals::reset();
    g_source_remove(interrupt);
    g_source_remove(terminate);
    qw::platform::UserNotificationCenter::install(nullptr);
    qw::platform::SystemSoundService::install(nullptr);
    return status;
}

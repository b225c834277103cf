#include <clocale>
#include <csignal>

#include <glib-unix.h>
#include <glib.h>

#include "platform/DateSetup.h"
#include "platform/GLibRunLoop.h"

namespace {

gboolean quit_on_signal(gpointer loop)
{
    static_cast<qw::platform::GLibRunLoop*>(loop)->quit();
    return G_SOURCE_CONTINUE;
}

} // namespace

int main()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    qw::platform::setup_dates();

    qw::platform::GLibRunLoop loop;
    qw::platform::RunLoop::install_main(&loop);
    const guint interrupt = g_unix_signal_add(SIGINT, quit_on_signal, &loop);
    const guint terminate = g_unix_signal_add(SIGTERM, quit_on_signal, &loop);
    loop.run();
    g_source_remove(interrupt);
    g_source_remove(terminate);
    return 0;
}

#include <clocale>
#include <cstdio>

#include <glib-unix.h>
#include <glib.h>

namespace {

gboolean quit_on_signal(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main()
{
    std::setlocale(LC_ALL, "C.UTF-8");

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGINT, quit_on_signal, loop);
    g_unix_signal_add(SIGTERM, quit_on_signal, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}

#include "platform/services/XdgUrlOpener.h"

#include <glib.h>

#include "platform/foundation/Log.h"
#include "platform/web/WebAddress.h"

namespace qw::platform {

bool XdgUrlOpener::open(const std::string& url)
{
    if (!web_address::scheme(url)) {
        Log::write("not opening \"" + url + "\": it is not an absolute address");
        return false;
    }
    char* argv[] = {m_program.data(), const_cast<char*>(url.c_str()), nullptr};
    GError* error = nullptr;
    // Without a reap flag GLib detaches the child, so no zombie is left behind.
    const bool ok = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
    if (!ok) {
        Log::write("could not open \"" + url + "\" with " + m_program + ": " + (error ? error->message : "unknown error"));
        g_clear_error(&error);
    }
    return ok;
}

} // namespace qw::platform

/*
 * Mirrors the GTK clipboard's text into m_text for the general pasteboard. The constructor
 * installs the pasteboard's read and write hooks and starts a fetch. Each owner change starts
 * another asynchronous text request, whose answer lands in received. Every request carries a heap
 * Pending, whose bridge pointer is cleared when a newer request or the destructor supersedes it,
 * so a late answer is dropped instead of reaching the bridge.
 */
#include "platform/desktop/ClipboardBridge.h"

#include <gtk/gtk.h>

#include "platform/foundation/Pasteboard.h"

namespace qw::platform::desktop {

ClipboardBridge::ClipboardBridge() : m_clipboard(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))
{
    g_signal_connect(m_clipboard, "owner-change", G_CALLBACK(onOwnerChange), this);
    Pasteboard::general().setSystemHooks([this] { return m_text; },
                                         [this](const std::string& text) {
                                             m_text = text;
                                             // m_text is set before the clipboard so that a read
                                             // right after a write answers the new text without
                                             // waiting for the refetch that the owner change
                                             // starts.
                                             gtk_clipboard_set_text(m_clipboard, text.data(), static_cast<int>(text.size()));
                                         });
    fetch();
}

ClipboardBridge::~ClipboardBridge()
{
    Pasteboard::general().setSystemHooks({}, {});
    g_signal_handlers_disconnect_by_data(m_clipboard, this);
    if (m_pending)
        m_pending->bridge = nullptr;
}

void ClipboardBridge::fetch()
{
    if (m_pending)
        m_pending->bridge = nullptr; // a newer answer wins
    m_pending = new Pending{this};
    gtk_clipboard_request_text(m_clipboard, &ClipboardBridge::received, m_pending);
}

void ClipboardBridge::onOwnerChange(GtkClipboard*, void*, void* self) { static_cast<ClipboardBridge*>(self)->fetch(); }

void ClipboardBridge::received(GtkClipboard*, const char* text, void* data)
{
    auto* pending = static_cast<Pending*>(data);
    ClipboardBridge* bridge = pending->bridge;
    // The Pending is freed here for every answer, superseded or not, because GTK calls back once
    // for each request.
    delete pending;
    if (!bridge)
        return;
    bridge->m_pending = nullptr;
    if (text)
        bridge->m_text = std::string(text);
    else
        bridge->m_text.reset();
}

} // namespace qw::platform::desktop

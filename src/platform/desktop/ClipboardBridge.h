#pragma once

#include <optional>
#include <string>

typedef struct _GtkClipboard GtkClipboard;

namespace qw::platform::desktop {

// Connects the pasteboard to the desktop's clipboard. Writing sets the clipboard at
// once; reading answers the clipboard's text as last fetched: it is fetched again in the
// background whenever the clipboard changes owner, so that a paste never waits on
// another program inside an event handler.
class ClipboardBridge {
public:
    ClipboardBridge();
    ~ClipboardBridge();
    ClipboardBridge(const ClipboardBridge&) = delete;
    ClipboardBridge& operator=(const ClipboardBridge&) = delete;

private:
    void fetch();
    static void onOwnerChange(GtkClipboard*, void*, void* self);
    static void received(GtkClipboard*, const char* text, void* data);

    GtkClipboard* m_clipboard;
    std::optional<std::string> m_text;
    struct Pending {
        ClipboardBridge* bridge;
    };
    Pending* m_pending = nullptr;
};

} // namespace qw::platform::desktop

#pragma once

namespace qw::platform {
class Application;
class Event;
}

namespace qw::app {

// The editing shortcuts and quitting, with no main menu to hold them: a key-down with
// Ctrl alone (the desktop's Command) and the key X, C, V, Z or A sends cut:, copy:,
// paste:, undo: or selectAll: to the first responder, and Ctrl+Shift+Z redo:; a sent
// action that somebody handled uses the event up. Ctrl+Q asks before quitting. Keys are
// matched by their unshifted letter and the Shift flag, whatever Caps Lock says. Every
// other event, and one nobody handled, goes on through the application's own routing.
class CommandKeys {
public:
    // Installs the routing on the application's send-event hook.
    static void install(platform::Application& application);
    // What the hook does with one event.
    static void sendEvent(platform::Application& application, const platform::Event& event);
};

} // namespace qw::app

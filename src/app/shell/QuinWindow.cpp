#include "app/shell/QuinWindow.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/Globals.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "platform/views/Event.h"
#include "runtime/Symbol.h"

namespace qw::app {

QuinWindow::QuinWindow(platform::Rect frame)
    : platform::Window(frame, platform::Window::Closable | platform::Window::Resizable)
{
}

bool QuinWindow::startsNote(const std::string& characters)
{
    // A release without characters (a dead key, a keysym without a character) would
    // open an empty note.
    if (characters.empty())
        return false;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(characters.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(characters.data(), i, length, c);
        if (c < 0 || !u_isalnum(c))
            return false;
    }
    return true;
}

void QuinWindow::sendEvent(const platform::Event& event)
{
    using Type = platform::Event::Type;
    if (event.type() == Type::KeyDown)
        m_keysDown.insert(event.keyCode());
    else if (event.type() == Type::KeyUp && m_keysDown.erase(event.keyCode()) == 0)
        return;
    platform::Window::sendEvent(event);
}

void QuinWindow::keyUp(const platform::Event& event)
{
    auto panel = m_panel.lock();
    if (!panel)
        return;
    const std::string chars = event.characters();
    const auto& controller = Globals::window_controller();
    const runtime::Value home = panel->homeViewController();
    if (!home.isNil() && panel->activeView().identical(home) && startsNote(chars)
        && !(controller && controller->shouldPreventFutureSwitch())) {
        panel->switchPanelView("future");
        const runtime::Value future = panel->futureViewController();
        if (!future.isNil())
            future.send(runtime::Symbol("insertText:"), { runtime::Value(chars) });
    }
    panel->onKeyUp(event);
}

} // namespace qw::app

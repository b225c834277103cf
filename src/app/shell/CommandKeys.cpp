#include "app/shell/CommandKeys.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/shell/QuitConfirmation.h"
#include "platform/views/Application.h"
#include "platform/views/Event.h"
#include "runtime/Symbol.h"

namespace qw::app {

namespace {

using platform::Event;

// Sends an action along the responder chain; true when somebody handled it.
bool sendAction(platform::Application& application, const char* action)
{
    runtime::Value sender;
    if (!application.weak_from_this().expired())
        sender = application.self();
    return application.sendAction(runtime::Symbol(action), runtime::Value(), sender);
}

// The letter of a key's symbol in lower case ('\0' for anything but one ASCII letter):
// with Caps Lock or Shift the symbol of the X key is "X", its unshifted symbol "x".
char unshiftedLetter(const std::string& characters)
{
    if (characters.size() != 1)
        return '\0';
    const char c = characters[0];
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? c : '\0';
}

} // namespace

void CommandKeys::install(platform::Application& application)
{
    application.setSendEventHook(&CommandKeys::sendEvent);
}

void CommandKeys::sendEvent(platform::Application& application, const Event& event)
{
    if (event.type() == Event::Type::KeyDown) {
        // The key is told by its unshifted symbol and the Shift flag; Caps Lock changes
        // neither the command nor undo versus redo.
        const auto flags = event.modifierFlags() & Event::DeviceIndependentMask & ~std::uint32_t(Event::CapsLock);
        const char key = unshiftedLetter(event.charactersIgnoringModifiers());
        if (flags == Event::Command) {
            static const std::pair<char, const char*> actions[] = {
                { 'x', "cut:" }, { 'c', "copy:" }, { 'v', "paste:" }, { 'z', "undo:" }, { 'a', "selectAll:" },
            };
            for (const auto& [letter, action] : actions) {
                if (key == letter && sendAction(application, action))
                    return;
            }
            if (key == 'q')
                QuitConfirmation::ask();
        } else if (flags == (Event::Command | Event::Shift) && key == 'z') {
            if (sendAction(application, "redo:"))
                return;
        }
    }
    application.originalSendEvent(event);
}

} // namespace qw::app

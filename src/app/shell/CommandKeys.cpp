#include "app/shell/CommandKeys.h"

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

} // namespace

void CommandKeys::install(platform::Application& application)
{
    application.setSendEventHook(&CommandKeys::sendEvent);
}

void CommandKeys::sendEvent(platform::Application& application, const Event& event)
{
    if (event.type() == Event::Type::KeyDown) {
        const auto flags = event.modifierFlags() & Event::DeviceIndependentMask;
        const std::string& chars = event.charactersIgnoringModifiers();
        if (flags == Event::Command) {
            static const std::pair<const char*, const char*> actions[] = {
                { "x", "cut:" }, { "c", "copy:" }, { "v", "paste:" }, { "z", "undo:" }, { "a", "selectAll:" },
            };
            for (const auto& [key, action] : actions) {
                if (chars == key && sendAction(application, action))
                    return;
            }
            if (chars == "q")
                QuitConfirmation::ask();
        } else if (flags == (Event::Command | Event::Shift) && chars == "Z") {
            if (sendAction(application, "redo:"))
                return;
        }
    }
    application.originalSendEvent(event);
}

} // namespace qw::app

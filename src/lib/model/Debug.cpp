/*
 * Formats Debug's entries and writes them to the platform log; the three level methods differ only
 * in type label and colour.
 */
#include "lib/model/Debug.h"

#include "lib/model/Ansi.h"
#include "platform/foundation/Log.h"

namespace qw::model {

std::string Debug::location(const std::source_location& caller)
{
    return std::string(caller.file_name()) + ":" + std::to_string(caller.line()) + ":in `" + caller.function_name() + "'";
}

void Debug::put_message(std::string_view type, std::string_view message, const std::optional<std::string>& color,
    std::source_location caller)
{
    if (silent_)
        return;
    // The flag is read once so that the opening colour and the closing reset agree even if it
    // changes meanwhile.
    const bool colored = colorize_;
    std::string entry = colored ? color.value_or(Ansi::reset_color()) : std::string();
    entry += std::string(type) + " " + location(caller) + ": " + std::string(message);
    if (colored)
        entry += Ansi::reset_color();
    platform::Log::write(entry);
}

void Debug::info(std::string_view message, std::source_location caller)
{
    put_message("INFO", message, Ansi::green_color(), caller);
}

void Debug::warning(std::string_view message, std::source_location caller)
{
    put_message("WARNING", message, Ansi::yellow_color(), caller);
}

void Debug::error(std::string_view message, std::source_location caller)
{
    put_message("ERROR", message, Ansi::red_color(), caller);
}

} // namespace qw::model

#pragma once

#include <atomic>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace qw::model {

// The model layer's levelled debug logger: one log entry per message, "TYPE LOCATION:
// MESSAGE", wrapped in colour sequences while `colorize` is on; nothing while silenced.
// The location is the caller's source file, line and function.
class Debug {
public:
    static void silence() { silent_ = true; }
    static void resume() { silent_ = false; }
    static bool silent() { return silent_; }
    static bool colorize() { return colorize_; }
    static void set_colorize(bool on) { colorize_ = on; }

    // Writes the entry; the colour defaults to the reset sequence. Nothing when silent.
    static void put_message(std::string_view type, std::string_view message,
        const std::optional<std::string>& color = std::nullopt,
        std::source_location caller = std::source_location::current());
    static void info(std::string_view message, std::source_location caller = std::source_location::current());
    static void warning(std::string_view message, std::source_location caller = std::source_location::current());
    static void error(std::string_view message, std::source_location caller = std::source_location::current());

    // "file:line:in `function'".
    static std::string location(const std::source_location& caller);

private:
    static inline std::atomic<bool> silent_ { false };
    static inline std::atomic<bool> colorize_ { true };
};

} // namespace qw::model

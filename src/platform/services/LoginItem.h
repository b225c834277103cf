#pragma once

#include <filesystem>
#include <string>

namespace qw::platform {

// Starting the program when the user logs in: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/quindleway.desktop, that runs the executable now running.
class LoginItem {
public:
    static std::filesystem::path entry_path();
    // Writes the entry (atomically) or removes it. A failure is logged and answered as false.
    static bool set_enabled(bool on);
    static bool is_enabled();
    // The text of the entry for an executable.
    static std::string entry_text(const std::filesystem::path& executable);
};

} // namespace qw::platform

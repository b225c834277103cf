#pragma once

#include <filesystem>
#include <system_error>

namespace qw::platform {

// The user's folders, following the XDG base-directory rules: a variable that is unset,
// empty or not an absolute path counts as absent.
class FileLocations {
public:
    // $HOME, or the home folder of the user's account entry.
    static std::filesystem::path home();
    // The "Application Support" folder: $XDG_DATA_HOME, by default ~/.local/share.
    static std::filesystem::path application_support();
    // $XDG_CONFIG_HOME, by default ~/.config.
    static std::filesystem::path config_home();
    // The user's Documents folder: XDG_DOCUMENTS_DIR as $XDG_CONFIG_HOME/user-dirs.dirs
    // sets it ("$HOME/..." or an absolute path), else ~/Documents. Not created here.
    static std::filesystem::path documents();

    // Creates `folder` and its missing parents. True when it exists as a folder
    // afterwards; otherwise false with the reason in `error`.
    static bool create_folder(const std::filesystem::path& folder, std::error_code& error);
};

} // namespace qw::platform

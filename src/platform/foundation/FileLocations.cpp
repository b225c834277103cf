/*
 * Works out the user's folders from the environment: home() comes from $HOME or the account
 * database, the XDG folders from their variables or a folder below home(), and documents() from
 * the XDG_DOCUMENTS_DIR line of user-dirs.dirs; create_folder() makes a folder tree and checks
 * what it got.
 */
#include "platform/foundation/FileLocations.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace qw::platform {

namespace {

// Answers the value only when it starts with "/", so an unset, empty or relative value counts as
// absent.
const char* absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return nullptr;
    return value;
}

} // namespace

std::filesystem::path FileLocations::home()
{
    if (const char* home = absolute_variable("HOME"))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it gives no size limit; a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    // "/" is the answer when neither $HOME nor the account entry names a folder.
    return "/";
}

std::filesystem::path FileLocations::application_support()
{
    if (const char* data = absolute_variable("XDG_DATA_HOME"))
        return data;
    return home() / ".local" / "share";
}

std::filesystem::path FileLocations::config_home()
{
    if (const char* config = absolute_variable("XDG_CONFIG_HOME"))
        return config;
    return home() / ".config";
}

std::filesystem::path FileLocations::documents()
{
    // A missing file leaves the stream failed, so the loop reads nothing and ~/Documents is
    // answered.
    std::ifstream dirs(config_home() / "user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // XDG_DOCUMENTS_DIR="$HOME/Docs" loses its quotes here, and the branch below then answers
        // home() followed by "/Docs".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            // Only "$HOME" alone or followed by "/" is expanded; a value such as "$HOMEX" is
            // skipped and the next line is tried.
            if (rest.empty() || rest.front() == '/')
                return (home().string() + rest);
        } else if (!value.empty() && value.front() == '/') {
            return value;
        }
    }
    return home() / "Documents";
}

bool FileLocations::create_folder(const std::filesystem::path& folder, std::error_code& error)
{
    error.clear();
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    // A path that exists as something other than a folder is reported as not_a_directory when the
    // check raised no error of its own.
    if (!std::filesystem::is_directory(folder, error)) {
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

} // namespace qw::platform

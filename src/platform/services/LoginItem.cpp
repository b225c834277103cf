/*
 * Turns login autostart on or off by writing or deleting a desktop entry file under the user's
 * config folder. Enabling resolves the running executable through /proc/self/exe, creates the
 * autostart folder, and writes the entry atomically with that path quoted on the Exec line;
 * disabling removes the file. is_enabled only checks that a regular file exists there. Each
 * failure is logged and answered as false.
 */
#include "platform/services/LoginItem.h"

#include <system_error>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

namespace qw::platform {

namespace {

// A path quoted for the Exec key: inside double quotes, a double quote, backquote,
// dollar sign or backslash gets a backslash before it, and the key's own escaping then
// doubles every backslash.
std::string quoted(const std::string& path)
{
    // Example: the path /a"b becomes "/a\"b" in this first pass, and the second pass doubles its
    // backslash, giving "/a\\"b".
    std::string argument = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        argument += c;
    }
    argument += '"';
    // Second pass: the key's own escaping, applied to the quoted argument as a whole.
    std::string value;
    for (char c : argument) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

} // namespace

std::filesystem::path LoginItem::entry_path()
{
    return FileLocations::config_home() / "autostart" / "quindleway.desktop";
}

std::string LoginItem::entry_text(const std::filesystem::path& executable)
{
    return "[Desktop Entry]\nType=Application\nName=Quindleway\nExec=" + quoted(executable.string())
        + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool LoginItem::set_enabled(bool on)
{
    const auto path = entry_path();
    std::error_code error;
    if (!on) {
        // remove reports no error when the file is already absent, so disabling an entry that does
        // not exist succeeds.
        std::filesystem::remove(path, error);
        if (error) {
            Log::write("Could not remove the login item " + path.string() + ": " + error.message());
            return false;
        }
        return true;
    }
    // On Linux, /proc/self/exe is a symlink to the binary of the running process.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        Log::write("Could not find the running executable for the login item: " + error.message());
        return false;
    }
    if (!FileLocations::create_folder(path.parent_path(), error)) {
        Log::write("Could not create " + path.parent_path().string() + ": " + error.message());
        return false;
    }
    // Only write failures that arrive as std::system_error are caught, logged and answered as
    // false.
    try {
        AtomicFile::write(path, entry_text(executable));
    } catch (const std::system_error& failure) {
        Log::write(std::string("Could not write the login item: ") + failure.what());
        return false;
    }
    return true;
}

bool LoginItem::is_enabled()
{
    std::error_code error;
    // With the error_code overload, a missing or unreadable path answers false instead of
    // throwing.
    return std::filesystem::is_regular_file(entry_path(), error);
}

} // namespace qw::platform

/*
 * Writes a file by way of a hidden temporary sibling and a rename, so the target is replaced whole
 * or not at all. Each failing step closes and removes the temporary file before it throws a
 * system_error naming the step and the target.
 */
#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw::platform {

namespace {

[[noreturn]] void fail(const char* step, const std::filesystem::path& path, int error)
{
    throw std::system_error(error, std::generic_category(), std::string(step) + " " + path.string());
}

} // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view contents)
{
    // A bare file name has no parent, so the current folder holds the temporary file. Example:
    // notes.txt becomes ./.notes.txt.XXXXXX, whose six Xs mkstemp replaces.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();

    int fd = mkstemp(temporary.data());
    if (fd < 0)
        fail("cannot create a temporary file for", path, errno);

    // errno is saved first because close and unlink may overwrite it before the throw.
    auto abandon = [&](const char* step) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        fail(step, path, error);
    };

    // mkstemp makes the file private; keep the usual permissions of a user's file.
    if (fchmod(fd, 0644) != 0)
        abandon("cannot set the permissions of the temporary file for");
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A write interrupted by a signal is retried, and a short write moves the pointer on
            // and loops for the rest.
            if (errno == EINTR)
                continue;
            abandon("cannot write the temporary file for");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The data is flushed before the rename, so the new name never points to contents that are
    // still only in memory.
    if (fsync(fd) != 0)
        abandon("cannot flush the temporary file for");
    // The close result is checked as well, since a write error can surface there; the descriptor
    // is gone either way, so only the unlink remains to be done.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail("cannot close the temporary file for", path, error);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail("cannot replace", path, error);
    }
    // The rename itself is durable once the folder is flushed.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Flushing the folder is best effort: failing to open or sync it throws nothing, as the file
    // is already in place.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

} // namespace qw::platform

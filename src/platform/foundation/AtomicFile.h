#pragma once

#include <filesystem>
#include <string_view>

namespace qw::platform {

// Replaces a file's contents all at once: the new contents go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the old
// one. A reader sees the old file or the new one, never a part; a failure leaves the old
// file as it was.
class AtomicFile {
public:
    // Throws std::system_error naming the step and the path that failed.
    static void write(const std::filesystem::path& path, std::string_view contents);
};

} // namespace qw::platform

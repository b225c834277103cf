#pragma once

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include <signal.h>
#include <unistd.h>

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter { 0 };
        static const bool swept = (removeLeftBehind(), true);
        (void)swept;
        path_ = std::filesystem::temp_directory_path()
            / ("qw-model-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    // Removes the folders of test processes that are gone: a test killed with SIGKILL (a
    // crash, a time limit) never removed its own. Done once per process, before its first folder.
    static void removeLeftBehind()
    {
        const std::string prefix = "qw-model-";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(ec), ec)) {
            const std::string name = entry.path().filename();
            const auto dash = name.find('-', prefix.size());
            if (name.rfind(prefix, 0) != 0 || dash == std::string::npos || dash == prefix.size() || dash > prefix.size() + 9
                || name.find_first_not_of("0123456789", prefix.size()) != dash)
                continue;
            const long pid = std::stol(name.substr(prefix.size(), dash - prefix.size()));
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::error_code ignored;
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
    }

    std::filesystem::path path_;
};

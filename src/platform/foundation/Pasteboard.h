#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qw::platform {

// The clipboard for text. Headless it keeps the text itself; the desktop host connects
// it to the system clipboard through the two hooks.
class Pasteboard {
public:
    static Pasteboard& general();

    std::optional<std::string> string() const;
    void setString(std::string text);
    void clear();

    // Installed by the desktop host: read the system clipboard and write to it.
    void setSystemHooks(std::function<std::optional<std::string>()> read, std::function<void(const std::string&)> write);

private:
    std::optional<std::string> m_text;
    std::function<std::optional<std::string>()> m_read;
    std::function<void(const std::string&)> m_write;
};

} // namespace qw::platform

/*
 * Holds the one shared text clipboard. Once hooks are installed, reads come from the system and
 * writes go both to it and to the local copy.
 */
#include "platform/foundation/Pasteboard.h"

#include <utility>

namespace qw::platform {

Pasteboard& Pasteboard::general()
{
    static Pasteboard board;
    return board;
}

std::optional<std::string> Pasteboard::string() const { return m_read ? m_read() : m_text; }

void Pasteboard::setString(std::string text)
{
    if (m_write)
        m_write(text);
    m_text = std::move(text);
}

// Only the local copy is cleared, so with a read hook string() still answers the system's text.
void Pasteboard::clear() { m_text.reset(); }

void Pasteboard::setSystemHooks(std::function<std::optional<std::string>()> read, std::function<void(const std::string&)> write)
{
    m_read = std::move(read);
    m_write = std::move(write);
}

} // namespace qw::platform

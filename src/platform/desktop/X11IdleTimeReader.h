#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services/IdleTimeReader.h"

typedef struct _XDisplay Display;

namespace qw::platform::desktop {

// Idle time from the X server's screen-saver extension, on a connection of its own.
// Reads from several threads take turns on that connection.
class X11IdleTimeReader final : public IdleTimeReader {
public:
    // A reader on the display named (the DISPLAY environment's when empty), or nothing
    // when the display cannot be opened or lacks the extension.
    static std::unique_ptr<X11IdleTimeReader> open(const std::string& display_name = {});
    ~X11IdleTimeReader() override;

    // Nanoseconds since the server's last input event; 0 when the query fails.
    std::uint64_t idle_nanoseconds() override;

private:
    explicit X11IdleTimeReader(Display* display);

    std::mutex mutex_;
    Display* display_;
};

} // namespace qw::platform::desktop

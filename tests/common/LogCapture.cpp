/*
 * Swaps a capturing sink into the log on construction and restores the sink it replaced on
 * destruction, so nested captures must end in reverse order of start. Entries are stored under the
 * sink's mutex, which entries, contains and clear also take, so writes from other threads are
 * never seen half done.
 */
#include "common/LogCapture.h"

#include "platform/foundation/Log.h"

namespace qw::platform {

class LogCapture::Sink final : public LogSink {
public:
    void write(std::string_view entry) override
    {
        std::lock_guard lock(mutex);
        entries.emplace_back(entry);
    }

    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

LogCapture::LogCapture()
    : sink_(std::make_shared<Sink>())
{
    previous_ = Log::set_sink(sink_);
}

LogCapture::~LogCapture()
{
    Log::set_sink(previous_);
}

std::vector<std::string> LogCapture::entries() const
{
    std::lock_guard lock(sink_->mutex);
    return sink_->entries;
}

bool LogCapture::contains(std::string_view text) const
{
    std::lock_guard lock(sink_->mutex);
    for (const auto& entry : sink_->entries) {
        if (entry.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(sink_->mutex);
    sink_->entries.clear();
}

} // namespace qw::platform

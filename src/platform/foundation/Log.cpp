#include "platform/foundation/Log.h"

#include <mutex>

#include "platform/foundation/StandardErrorSink.h"

namespace qw::platform {

namespace {

std::mutex& log_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LogSink>& sink_slot()
{
    static std::shared_ptr<LogSink> sink = std::make_shared<StandardErrorSink>();
    return sink;
}

} // namespace

void Log::write(std::string_view entry)
{
    std::lock_guard lock(log_mutex());
    sink_slot()->write(entry);
}

std::shared_ptr<LogSink> Log::set_sink(std::shared_ptr<LogSink> sink)
{
    if (!sink)
        sink = std::make_shared<StandardErrorSink>();
    std::lock_guard lock(log_mutex());
    std::swap(sink_slot(), sink);
    return sink;
}

} // namespace qw::platform

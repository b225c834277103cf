/*
 * Serialises every log entry through one process-wide mutex into a replaceable sink, which starts
 * as standard error. write() holds the lock for the whole sink call, and set_sink() swaps the sink
 * under the same lock.
 */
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

std::string Log::excerpt(std::string_view text)
{
    constexpr std::size_t shown = 200;
    std::size_t characters = 0;
    std::size_t cut = text.size();
    // Counts characters by skipping UTF-8 continuation bytes; cut is the byte where character 201
    // begins. So 250 ASCII characters give the first 200 plus "(250 characters)".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;  // inside a UTF-8 sequence
        if (characters == shown)
            cut = i;
        ++characters;
    }
    if (characters <= shown)
        return std::string(text);
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(characters) + " characters)";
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

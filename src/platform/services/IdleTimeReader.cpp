/*
 * Holds the installed idle-time reader behind one mutex and, when none is installed, answers a
 * shared fallback that counts from its own creation. system() and install() both take the lock, so
 * threads can read and replace the installed pointer at once without racing.
 */
#include "platform/services/IdleTimeReader.h"

#include <mutex>

namespace qw::platform {

namespace {

std::mutex mutex;

std::shared_ptr<IdleTimeReader>& installedReader()
{
    static std::shared_ptr<IdleTimeReader> reader;
    return reader;
}

// The moment the process's first reader was asked for stands for the start.
std::shared_ptr<IdleTimeReader> since_process_start()
{
    // Created on the first fallback request and reused afterwards, so its start is that first
    // moment.
    static const auto reader = std::make_shared<SinceStartIdleTimeReader>();
    return reader;
}

} // namespace

std::shared_ptr<IdleTimeReader> IdleTimeReader::system()
{
    std::lock_guard lock(mutex);
    if (installedReader())
        return installedReader();
    return since_process_start();
}

void IdleTimeReader::install(std::shared_ptr<IdleTimeReader> reader)
{
    std::lock_guard lock(mutex);
    installedReader() = std::move(reader);
}

std::uint64_t SinceStartIdleTimeReader::idle_nanoseconds()
{
    // The steady clock is unaffected by changes to the wall clock, so the elapsed time never goes
    // negative.
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

} // namespace qw::platform

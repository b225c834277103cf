/*
 * Runs posted jobs on a fixed set of worker threads that share one mutex-guarded queue and
 * condition variable. post appends a job and wakes one worker, and workers take jobs from the
 * front in posting order. stop sets the stopping flag, drops queued jobs and joins every thread;
 * both the destructor and a failed start rely on it.
 */
#include "lib/web/HandlerPool.h"

#include <pthread.h>

#include "platform/foundation/Log.h"

namespace qw::web {

HandlerPool::HandlerPool(std::size_t threads, const std::string& name)
{
    try {
        for (std::size_t i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { work(); });
            // Linux thread names take at most 15 characters, so longer names are cut.
            pthread_setname_np(threads_.back().native_handle(), name.substr(0, 15).c_str());
        }
    } catch (...) {
        // The threads already started end before the failure is passed on: a running one
        // left behind would end the process.
        stop();
        throw;
    }
}

HandlerPool::~HandlerPool()
{
    stop();
}

void HandlerPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        // After stop, a posted job is dropped rather than queued.
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void HandlerPool::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    ready_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
}

void HandlerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A throwing job is logged and the worker goes on; an escaping exception would end the
        // process.
        try {
            job();
        } catch (const std::exception& error) {
            platform::Log::write(std::string("web server: a handler job failed: ") + error.what());
        } catch (...) {
            platform::Log::write("web server: a handler job failed");
        }
    }
}

} // namespace qw::web

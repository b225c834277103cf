#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qw::web {

// A few threads that run the jobs posted to them in turn: the requests the connection
// loop read whole. A job never waits for a client.
class HandlerPool {
public:
    // `name` names the threads (at most 15 characters) for whoever lists them. Throws
    // std::system_error when a thread cannot be started, with none of them left running.
    HandlerPool(std::size_t threads, const std::string& name);
    ~HandlerPool();
    HandlerPool(const HandlerPool&) = delete;
    HandlerPool& operator=(const HandlerPool&) = delete;

    void post(std::function<void()> job);
    // Drops the jobs that have not begun and waits for those that run.
    void stop();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace qw::web

#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qw::web::client {

class Transfer;

// The HTTP client's one worker thread. It runs a libcurl multi handle for every transfer
// of the process and posts what happens to each transfer's main loop; it never touches a
// value of the object model. The worker starts with the first transfer. TLS peers and
// host names are always verified against the system's certificate authorities; cookies
// live in one in-memory jar for the process.
//
// start(), cancel() and shutdown() belong to the main thread.
class Transport {
public:
    static Transport& shared();
    // At quit: shuts the shared transport down if it was ever used.
    static void quit();

    Transport();
    // Shuts down.
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Hands a transfer to the worker, starting the worker if it is not running. The
    // transport holds the transfer until it finished, was cancelled or was abandoned.
    void start(const std::shared_ptr<Transfer>& transfer);
    // Holds a transfer that is not handed over yet (its first event comes from the main
    // thread), so that shutdown() abandons it too.
    void adopt(const std::shared_ptr<Transfer>& transfer) { live_.insert(transfer); }
    // Stops the transfer, if it still runs, and lets go of it; its handler hears nothing
    // more.
    void cancel(const std::shared_ptr<Transfer>& transfer);

    // Aborts every transfer in flight without calling anything, and joins the worker at
    // once, never waiting out a timeout. A later start() starts a new worker.
    void shutdown();

    // For tests only: one more certificate authority (a PEM file) that TLS peers may be
    // signed by; nothing removes the system's. Empty to drop it again.
    void set_extra_certificate_authority(std::string pem_file);

    // Transfers handed over and not yet finished, cancelled or abandoned.
    std::size_t in_flight() const { return live_.size(); }

private:
    struct Worker;

    std::unique_ptr<Worker> worker_;
    std::set<std::shared_ptr<Transfer>> live_;  // main thread only
    std::string extra_ca_;
};

} // namespace qw::web::client

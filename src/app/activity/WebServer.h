#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/web/Server.h"

namespace qw::app {

class ActivityState;
class Op;
class WorkSessionController;

// The local endpoint the browser extension polls, on port 41213 of the loopback
// addresses: GET "/" (a fixed text), "/tasks" (the query back as JSON) and
// "/distracting-sites" (the site list, the running session when it blocks sites, and
// whether the overlay will appear because the user has been on such a site too long).
//
// Handlers run on the embedded server's threads. They read only what is safe there: the
// work-session controller's and the settings object's snapshots, the idle reader, and
// their own database connection (with a short busy timeout); they write only the
// distraction flag and the do-not-show time, both atomic.
class WebServer : public web::Server {
public:
    static constexpr int default_port = 41213;

    // The objects must outlive the server. `environment` "test" starts nothing.
    WebServer(Op& op, WorkSessionController& work_sesh, ActivityState& activity,
        std::string environment = "production");
    ~WebServer() override;

    // The distraction decision for a poll's query (a JSON object of texts, or null): sets
    // or clears the distraction flag, moves the do-not-show time 100 seconds ahead when it
    // is set, and answers the flag. Until the day end after "I'm Done for the Day!" it is
    // always cleared.
    bool process_distracted_query(const nlohmann::ordered_json& query);

    // The reply of "/distracting-sites" for a query.
    nlohmann::ordered_json distracting_sites(const nlohmann::ordered_json& query);

    static constexpr const char* index_text = "This is used by Quindleway to communicate with browser extensions.";

private:
    Op& op_;
    WorkSessionController& work_sesh_;
    ActivityState& activity_;
};

} // namespace qw::app

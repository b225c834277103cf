#include "app/activity/WebServer.h"

#include <chrono>
#include <cstdlib>
#include <optional>

#include "app/activity/ActivityState.h"
#include "app/activity/ProcessOperations.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/Op.h"
#include "app/day/SiteList.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/Statement.h"
#include "lib/web/Request.h"
#include "runtime/Time.h"

namespace qw::app {

namespace {

constexpr std::chrono::milliseconds handler_busy_timeout { 2000 };

// The connection of the handler thread that runs: each thread keeps its own for the
// requests it serves, opened at its first request (and again should the file change).
model::Database& handler_connection()
{
    thread_local std::unique_ptr<model::Database> db;
    const std::filesystem::path path = database_path();
    if (!db || db->path() != path)
        db = dbh(handler_busy_timeout);
    return *db;
}

} // namespace

WebServer::WebServer(Op& op, WorkSessionController& work_sesh, ActivityState& activity, std::string environment)
    : web::Server(std::move(environment))
    , op_(op)
    , work_sesh_(work_sesh)
    , activity_(activity)
{
    routes().port(default_port);
    routes().get("/", [] { return std::string(index_text); });
    routes().get("/tasks", [](const web::Request& request) {
        model::Statement tasks(handler_connection(), "SELECT * FROM tasks");
        while (tasks.step()) { }
        return request.query();
    });
    routes().get("/distracting-sites",
        [this](const web::Request& request) { return distracting_sites(request.query()); });
}

WebServer::~WebServer()
{
    // The handlers use this object: they must be done before it goes.
    stop();
}

nlohmann::ordered_json WebServer::distracting_sites(const nlohmann::ordered_json& query)
{
    nlohmann::ordered_json reply = { { "sites", "" } };
    {
        // The list as the settings show it: a site stored with blanks or a scheme around it
        // goes out as an add would have stored it.
        model::Statement rows(handler_connection(), "SELECT * FROM key_vals WHERE key = 'distracting_sites'");
        while (rows.step())
            reply = { { "sites", SiteList::join(SiteList::split(model::SQLDBAdapter::cell_text(rows.row().at("val")))) } };
    }
    const auto work = work_sesh_.snapshot();
    if (work && work->active && work->active->id > 0 && work->blocks) {
        reply["sessionIsActive"] = "1";
        reply["activeSession"] = { { "task", work->active->task }, { "duration", work->active->timer_duration },
            { "start", work->active->stamp } };
    } else {
        reply["sessionIsActive"] = "0";
    }
    reply["willShowViaDistraction"] = process_distracted_query(query);
    return reply;
}

bool WebServer::process_distracted_query(const nlohmann::ordered_json& query)
{
    bool distracted = false;
    std::optional<double> since;
    if (query.is_object()) {
        if (auto found = query.find("isDistracted"); found != query.end())
            distracted = found->is_string() && found->get<std::string>() == "true";
        if (auto found = query.find("distractedSince"); found != query.end() && found->is_string()) {
            // Blanks, a sign, then digits up to the first other character. A start without
            // digits, or not after 1970, is no start: the distraction counts from its first poll.
            const long long stamp = std::strtoll(found->get<std::string>().c_str(), nullptr, 10);
            if (stamp > 0)
                since = static_cast<double>(stamp);
        }
    }
    const double elapsed = activity_.distractedFor(distracted, since);

    runtime::Value appear;
    if (auto settings = op_.settings_snapshot(); settings && settings->isDictionary())
        if (const runtime::Value* found = settings->asDictionary().find(runtime::Value("distracted_appear")))
            appear = *found;

    // While the day is done ("I'm Done for the Day!", until the day end) the overlay will
    // not appear, so no distraction is said to bring it. A hold of seconds (a desktop switch,
    // an earlier distraction) only delays the showing and does not count here.
    const bool show = appear.isNumber() && appear.asFloat() > 0 && distracted && elapsed > appear.asFloat() * 60
        && !op_.doneForTheDayHolds() && (!activity_.idler().available() || activity_.idler().secondsIdle() > 8);
    activity_.setActivateViaDistraction(show);
    if (show)
        op_.dontShowFor(100);
    return activity_.activateViaDistraction();
}

} // namespace qw::app

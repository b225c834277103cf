/*
 * Tests WebServer as a real HTTP server on a free loopback port. It runs over the fixture's
 * database, an Op settings object, a WorkSessionController and an ActivityState whose idle time
 * the test sets. The fixture builds all of these in its constructor, but the server listens only
 * once a test calls start(). Requests go through httplib, or through raw socket helpers when a
 * test must choose the method or the Host header. Besides the JSON the distracting-sites endpoint
 * returns, tests check what a poll changes: the activity flag and the dontShowUntil hold in Op.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/activity/ActivityState.h"
#include "app/activity/ProcessOperations.h"
#include "app/activity/WebServer.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/DayModelFixture.h"
#include "app/day/KeyVal.h"
#include "app/day/Op.h"
#include "app/day/Task.h"
#include "common/FakeIdleTimeReader.h"
#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/model/sqlite/Database.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using qw::runtime::Value;

namespace {

// A real server on a free loopback port, over the program's database, with the settings
// object, the work-session controller and an idle time the test sets.
class WebServerTest : public DayModelFixture {
protected:
    // The server keeps references to op_, work_sesh_ and activity_, so these must outlive it.
    WebServerTest()
    {
        open_database();
        op_ = std::make_unique<qw::app::Op>(&defaults_);
        work_sesh_ = std::make_unique<qw::app::WorkSessionController>();
        server_ = std::make_unique<qw::app::WebServer>(*op_, *work_sesh_, activity_);
        port_ = local_http::free_port();
        server_->set_port(port_);
    }
    // Stops the server before the objects it refers to are destroyed.
    ~WebServerTest() override { server_.reset(); }

    void start() { ASSERT_TRUE(server_->start_server()); }

    httplib::Result get(const std::string& target)
    {
        httplib::Client client("127.0.0.1", port_);
        return client.Get(target.c_str());
    }

    // On a failed request this marks the test failed and returns a null JSON value instead of
    // parsing nothing.
    ordered_json poll(const std::string& query = "")
    {
        auto reply = get("/distracting-sites" + query);
        EXPECT_TRUE(reply);
        if (!reply)
            return {};
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
        return ordered_json::parse(reply->body);
    }

    // Every key/value row is deleted first, so passing null leaves the setting absent rather than
    // set to an empty text.
    void set_sites(const char* sites)
    {
        qw::app::KeyVal::model().delete_all();
        if (sites)
            op_->setVal("distracting_sites", Value(sites));
    }

    // Whole seconds since the epoch minus the given count, written as decimal text, the form the
    // distractedSince parameter takes.
    std::string seconds_ago(int seconds) const
    {
        return std::to_string(static_cast<long long>(qw::runtime::Time::now().to_f()) - seconds);
    }

    std::shared_ptr<qw::platform::FakeIdleTimeReader> idle_ = std::make_shared<qw::platform::FakeIdleTimeReader>();
    // Members are initialised in declaration order, so idle_ already exists when activity_ is
    // built from it.
    qw::app::ActivityState activity_ { idle_ };
    std::unique_ptr<qw::app::Op> op_;
    std::unique_ptr<qw::app::WorkSessionController> work_sesh_;
    std::unique_ptr<qw::app::WebServer> server_;
    int port_ = 0;
};

} // namespace

TEST_F(WebServerTest, TheIndexIsAFixedTextAndHeadAnswersLikeItWithoutABody)
{
    start();
    auto reply = get("/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "This is used by Quindleway to communicate with browser extensions.");
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");

    // HEAD gets the same status as GET, with an empty body.
    const std::string head = local_http::raw_request(port_, "HEAD", "/");
    EXPECT_EQ(local_http::status_of(head), 200);
    EXPECT_EQ(local_http::body_of(head), "");
    EXPECT_EQ(server_->port(), port_);
    // set_port moves where the server listens, but not the port its route table reports.
    EXPECT_EQ(server_->routes().port(), 41213);
}

TEST_F(WebServerTest, OtherPathsAndMethodsGetNotFoundOr405)
{
    start();
    const struct {
        const char* method;
        const char* target;
        int status;
    } cases[] = { { "GET", "/nothing", 404 }, { "GET", "/tasks/", 404 }, { "GET", "/Tasks", 404 },
        { "POST", "/distracting-sites", 404 }, { "DELETE", "/", 404 }, { "OPTIONS", "/", 405 },
        { "TRACE", "/tasks", 405 } };
    for (const auto& c : cases) {
        const std::string reply = local_http::raw_request(port_, c.method, c.target);
        EXPECT_EQ(local_http::status_of(reply), c.status) << c.method << " " << c.target;
        if (c.status == 404) {
            EXPECT_EQ(local_http::body_of(reply), "<h1>404 not found</h1>");
        }
    }
}

TEST_F(WebServerTest, TasksAnswersItsQuery)
{
    start();
    // The query comes back as a JSON object of string values in the order given; with no query the
    // object is empty.
    auto reply = get("/tasks?a=1&b=x");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, R"({"a":"1","b":"x"})");
    reply = get("/tasks");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "{}");
}

TEST_F(WebServerTest, SitesAndTheSessionThatBlocksThem)
{
    start();
    set_sites("a.com,b.org");
    ordered_json reply = poll();
    // sessionIsActive is the text "0" or "1", while willShowViaDistraction is a JSON boolean.
    EXPECT_EQ(reply, ordered_json::parse(R"({"sites":"a.com,b.org","sessionIsActive":"0","willShowViaDistraction":false})"));

    set_sites(nullptr);
    EXPECT_EQ(poll()["sites"], "");

    set_sites("a.com");
    qw::app::Task task = qw::app::Task::make(Value::dictionary({ { sym("task"), "Write" } }));
    task.save();
    work_sesh_->setTask(task.record());
    ASSERT_TRUE(work_sesh_->start());
    reply = poll();
    EXPECT_EQ(reply["sessionIsActive"], "1");
    EXPECT_EQ(reply["activeSession"]["task"], "Write");
    // The duration must be a JSON integer, and start must equal the active session's stamp as the
    // controller reports it.
    EXPECT_EQ(reply["activeSession"]["duration"], 25);
    EXPECT_TRUE(reply["activeSession"]["duration"].is_number_integer());
    EXPECT_EQ(reply["activeSession"]["start"], work_sesh_->snapshot()->active->stamp);

    // The current setting decides, not what the session stored.
    ASSERT_TRUE(work_sesh_->saveSettingFromDropDown("block", 1));
    reply = poll();
    EXPECT_EQ(reply["sessionIsActive"], "0");
    EXPECT_FALSE(reply.contains("activeSession"));
}

// The sites go out as the settings list them: each without the blanks around it, once, and
// no entry of blanks; what is stored stays as it was.
TEST_F(WebServerTest, SitesGoOutBareAndEachOnce)
{
    start();
    const struct {
        const char* stored;
        const char* sites;
    } cases[] = { { " reddit.com,reddit.com,\ta.com , ,b.org\t, ", "reddit.com,a.com,b.org" }, { ",a.com,,b.org", ",a.com,,b.org" },
        { " , ", "" }, { "a.com,a.com, a.com/x", "a.com,a.com/x" }, { "p.example, https://r.example,r.example", "p.example,r.example" } };
    for (const auto& c : cases) {
        set_sites(c.stored);
        EXPECT_EQ(poll()["sites"], std::string(c.sites)) << c.stored;
        // Only the answer is cleaned; the stored setting keeps its exact text.
        EXPECT_EQ(op_->getVal("distracting_sites").toText(), c.stored);
    }
}

TEST_F(WebServerTest, TheDistractionDecision)
{
    start();
    op_->saveSetting("distracted_appear", 2);
    // With distracted_appear at 2, the cases bracket the age of the distraction (121 s shows, 119
    // s does not) and the idle time (9 units shows, 8 does not). isDistracted must be exactly
    // "true". A start that is missing, 0 or not a number does not count as an old distraction.
    const struct {
        std::string query;
        std::uint64_t idle_units;
        bool shows;
    } cases[] = {
        { "?isDistracted=true&distractedSince=" + seconds_ago(121), 9, true },
        { "?isDistracted=true&distractedSince=" + seconds_ago(119), 9, false },
        { "?isDistracted=true&distractedSince=" + seconds_ago(121), 8, false },
        { "?isDistracted=TRUE&distractedSince=" + seconds_ago(500), 9, false },
        { "?isDistracted=1&distractedSince=" + seconds_ago(500), 9, false },
        // Without its start a distraction counts from the first poll that reported it.
        { "?isDistracted=true", 9, false },
        { "?isDistracted=true&distractedSince=0", 9, false },
        { "?isDistracted=true&distractedSince=soon", 9, false },
        { "", 9, false },
    };
    for (const auto& c : cases) {
        // Each round clears the hold and sets the flag to the opposite of the expected result, so
        // the checks prove that this poll wrote both.
        idle_->set_units(c.idle_units);
        op_->setDontShowUntil(0);
        activity_.setActivateViaDistraction(!c.shows);
        const ordered_json reply = poll(c.query);
        EXPECT_EQ(reply["willShowViaDistraction"], c.shows) << c.query << " idle " << c.idle_units;
        EXPECT_EQ(activity_.activateViaDistraction(), c.shows);
        const double now = qw::runtime::Time::now().to_f();
        // A shown distraction sets the hold to 100 seconds from now; a refused one leaves it at 0.
        EXPECT_EQ(op_->dontShowUntil(), c.shows ? now + 100 : 0) << c.query;
    }

    // Without the setting, or with 0, distraction never shows the overlay.
    for (const Value& appear : { Value(0), Value() }) {
        op_->saveSetting("distracted_appear", appear);
        idle_->set_units(100);
        EXPECT_EQ(poll("?isDistracted=true&distractedSince=0")["willShowViaDistraction"], false);
    }
}

// Until the day end after "I'm Done for the Day!" the overlay will not appear, so a long
// distraction is answered false and the flag stays clear; a hold of seconds only delays it.
TEST_F(WebServerTest, OnlyTheDaysHoldKeepsADistractionFromBeingShown)
{
    start();
    op_->saveSetting("distracted_appear", 2);
    idle_->set_units(9);
    const struct {
        const char* name;
        int hour; // local time on 2025-01-01; the day ends at 11 pm
        bool day_done, desktop_switch;
        bool shows;
    } cases[] = {
        { "no hold", 10, false, false, true },
        { "a desktop switch's 90 s", 10, false, true, true },
        { "the day done", 10, true, false, false },
        { "the day done, then a desktop switch", 10, true, true, false },
        { "the day done after its end", 23, true, false, true },
    };
    // The day-done hold lasts until 11 pm, so at 23:30 it no longer blocks. A 90-second hold does
    // not block the answer, and it is replaced by the new 100-second one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_local_time(2025, 1, 1, c.hour, 30);
        op_->setDontShowUntil(0);
        activity_.setActivateViaDistraction(!c.shows);
        if (c.day_done)
            op_->dontShowUntilTomorrow();
        if (c.desktop_switch)
            op_->dontShowFor(90);
        // The hold is recorded before the poll, so a refused case can be checked to leave it
        // untouched.
        const double before = op_->dontShowUntil();
        EXPECT_EQ(poll("?isDistracted=true&distractedSince=" + seconds_ago(500))["willShowViaDistraction"], c.shows);
        EXPECT_EQ(activity_.activateViaDistraction(), c.shows);
        const double now = qw::runtime::Time::now().to_f();
        EXPECT_EQ(op_->dontShowUntil(), c.shows ? now + 100 : before);
    }
}

TEST_F(WebServerTest, ADistractionWithoutItsStartCountsFromTheFirstPollThatReportedIt)
{
    start();
    op_->saveSetting("distracted_appear", 2);
    idle_->set_units(9);
    const auto shows = [&](const std::string& query) { return poll(query)["willShowViaDistraction"] == true; };
    EXPECT_FALSE(shows("?isDistracted=true"));
    // Sixty plus fifty-nine seconds makes 119 s since the first report, still too few. Two more
    // make 121 s, which shows.
    clock_->advance(std::chrono::seconds(60));
    EXPECT_FALSE(shows("?isDistracted=true&distractedSince="));
    // The wall clock set a day forward changes nothing: the count is elapsed time.
    clock_->set(clock_->now() + std::chrono::hours(24));
    clock_->advance(std::chrono::seconds(59));
    EXPECT_FALSE(shows("?isDistracted=true"));
    clock_->advance(std::chrono::seconds(2));
    EXPECT_TRUE(shows("?isDistracted=true"));

    // A poll without the distraction ends it; the next one counts afresh.
    EXPECT_FALSE(shows("?isDistracted=false"));
    EXPECT_FALSE(shows("?isDistracted=true"));
    // Counting restarts at the first report after the end: 119 s is refused, and 121 s shows.
    clock_->advance(std::chrono::seconds(119));
    EXPECT_FALSE(shows("?isDistracted=true"));
    clock_->advance(std::chrono::seconds(2));
    EXPECT_TRUE(shows("?isDistracted=true"));
}

// Where idle time cannot be read, the typing guard lets a distraction through.
TEST_F(WebServerTest, WithoutAnIdleSourceADistractionStillShows)
{
    // A local ActivityState whose reader cannot give idle time; the new server replaces the
    // fixture's unstarted one on the same port.
    qw::app::ActivityState activity(std::make_shared<qw::platform::UnavailableIdleTimeReader>());
    server_ = std::make_unique<qw::app::WebServer>(*op_, *work_sesh_, activity);
    server_->set_port(port_);
    start();
    op_->saveSetting("distracted_appear", 2);
    EXPECT_EQ(poll("?isDistracted=true&distractedSince=" + seconds_ago(121))["willShowViaDistraction"], true);
    EXPECT_TRUE(activity.activateViaDistraction());
    // The server refers to the local activity, so it is destroyed before that goes out of scope.
    server_.reset();
}

TEST_F(WebServerTest, APageOfAnotherHostIsRefusedAndChangesNothing)
{
    start();
    op_->saveSetting("distracted_appear", 2);
    set_sites("a.com");
    idle_->set_units(9);
    const std::string port = std::to_string(port_);
    // raw_exchange lets the test write the Host header. Only loopback names carrying the port are
    // answered; any other host gets 403, the site list is not sent, and neither the flag nor the
    // hold changes.
    const std::string poll = "/distracting-sites?isDistracted=true&distractedSince=" + seconds_ago(500);
    const struct {
        std::string host;
        bool answered;
    } cases[] = { { "attacker.example", false }, { "attacker.example:" + port, false }, { "localhost:" + port, true },
        { "127.0.0.1:" + port, true }, { "[::1]:" + port, true } };
    for (const auto& c : cases) {
        op_->setDontShowUntil(0);
        activity_.setActivateViaDistraction(false);
        const std::string reply = local_http::raw_exchange(
            port_, "GET " + poll + " HTTP/1.1\r\nHost: " + c.host + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(local_http::status_of(reply), c.answered ? 200 : 403) << c.host;
        EXPECT_EQ(local_http::body_of(reply).find("a.com") != std::string::npos, c.answered) << c.host;
        EXPECT_EQ(activity_.activateViaDistraction(), c.answered) << c.host;
        EXPECT_EQ(op_->dontShowUntil() > 0, c.answered) << c.host;
    }
}

TEST_F(WebServerTest, AFailingHandlerAnswers500AndTheServerGoesOn)
{
    qw::platform::LogCapture log;
    start();
    // Without the key/value table the site list cannot be read.
    {
        auto db = qw::app::dbh();
        // Without the key/value table the handler fails. It answers 500 with an empty body, and
        // the next request is still served.
        db->exec("DROP TABLE key_vals");
    }
    auto reply = get("/distracting-sites");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(reply->body, "");
    reply = get("/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

TEST_F(WebServerTest, ListensOnLoopbackOnlyAndNotInTheTestEnvironment)
{
    start();
    EXPECT_EQ(local_http::status_of(local_http::raw_request(port_, "GET", "/")), 200);
    // The IPv6 loopback address is tried only when the server says it listens there.
    if (server_->listens_on_ipv6()) {
        EXPECT_EQ(local_http::status_of(local_http::raw_request(port_, "GET", "/", true)), 200);
    }

    // A server made for the "test" environment reports a successful start but does not listen, so
    // a request to its port gets no reply.
    qw::app::WebServer quiet(*op_, *work_sesh_, activity_, "test");
    const int port = local_http::free_port();
    quiet.set_port(port);
    EXPECT_TRUE(quiet.start_server());
    EXPECT_FALSE(quiet.is_running());
    EXPECT_EQ(local_http::raw_request(port, "GET", "/"), "");
}

// Four threads poll while the main thread starts and ends a session forty times. Every reply must
// be whole: activeSession is present exactly when sessionIsActive is "1", and then it carries the
// task and duration of that session.
TEST_F(WebServerTest, PollsDuringSessionChangesSeeWholeSessions)
{
    start();
    qw::app::Task task = qw::app::Task::make(Value::dictionary({ { sym("task"), "Steady" } }));
    task.save();
    work_sesh_->setTask(task.record());

    std::atomic<bool> done { false };
    std::atomic<int> polls { 0 };
    std::atomic<int> torn { 0 };
    std::vector<std::thread> pollers;
    for (int i = 0; i < 4; ++i) {
        pollers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port_);
            while (!done) {
                auto reply = client.Get("/distracting-sites");
                if (!reply || reply->status != 200) {
                    ++torn;
                    continue;
                }
                // Nothing may throw on these threads: a failure is counted, and the test
                // joins them before it fails.
                const ordered_json json = ordered_json::parse(reply->body, nullptr, false);
                if (json.is_discarded()) {
                    ++torn;
                    continue;
                }
                const bool active = json["sessionIsActive"] == "1";
                if (active != json.contains("activeSession")
                    || (active && (json["activeSession"]["task"] != "Steady" || json["activeSession"]["duration"] != 25)))
                    ++torn;
                ++polls;
            }
        });
    }
    int started = 0;
    for (int round = 0; round < 40; ++round) {
        // A failed start stops the rounds, and the check on started then reports it.
        if (!work_sesh_->start())
            break;
        ++started;
        std::this_thread::sleep_for(1ms);
        work_sesh_->end();
    }
    // The pollers are stopped and joined before any assertion, since they use locals of this test.
    done = true;
    for (auto& poller : pollers)
        poller.join();
    EXPECT_EQ(started, 40);
    EXPECT_GT(polls.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

/*
 * Checks the analytics path: Op queues tracked events, flushEvents hands them to an
 * AnalyticsUploader as one JSON batch, and the upload's outcome comes back through a result
 * handler on the fixture's main loop. A small HTTP service on a free local port records each POST,
 * so tests can check the body, content type and key query parameter. The service answers on its
 * own thread, so tests wait on its condition variable for requests and pump the loop for results.
 * The canTrack setting, failed and unreachable uploads, an empty address and the bounded queue
 * that drops its oldest events are covered too.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "app/activity/ProcessOperations.h"
#include "app/day/AnalyticsUploader.h"
#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/Globals.h"
#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/conveniences/Json.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::app::AnalyticsUploader;
using qw::app::Op;
using qw::runtime::Value;

namespace {

// The event service on 127.0.0.1: keeps each request it gets and answers with `status`.
class EventService {
public:
    struct Received {
        std::string target, content_type, api_key, body;
    };

    // Binding happens before the listening thread starts, so a port that cannot be taken throws
    // here instead of failing unseen on the thread.
    explicit EventService(int status = 200) : port_(local_http::free_port()), status_(status)
    {
        server_.Post("/v1/projects/quin/events", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The lock guards received_ between the server thread and the test thread; the
                // notify follows once the lock is released.
                std::lock_guard lock(mutex_);
                received_.push_back({ request.path, request.get_header_value("Content-Type"), request.get_param_value("api_key"),
                    request.body });
            }
            changed_.notify_all();
            response.status = status_;
            response.set_content("{\"ok\":true}", "application/json");
        });
        if (!server_.bind_to_port("127.0.0.1", port_))
            throw std::runtime_error("the test service cannot listen");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~EventService()
    {
        // stop must come before join, or listen_after_bind never returns and the join blocks.
        server_.stop();
        thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Waits (at most five seconds) until `count` requests have come.
    std::vector<Received> wait_for(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return received_.size() >= count; });
        // Returns a copy of what has arrived; past the five-second limit it can hold fewer than
        // `count`, which the callers' size checks catch.
        return received_;
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return received_.size();
    }

private:
    int port_;
    int status_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
};

class AnalyticsTest : public DayModelFixture {
protected:
    AnalyticsTest() { open_database(); }
    // Clears the global Op so one test's instance does not carry over into the next.
    ~AnalyticsTest() override { qw::app::Globals::set_op(nullptr); }

    // Runs the loop until the uploader's results have come back.
    void wait_for_results(std::size_t count)
    {
        // At most 500 rounds of 10 ms, about five seconds, each draining the loop so that queued
        // result callbacks run.
        for (int i = 0; i < 500 && results_.size() < count; ++i) {
            loop_.run_until_idle();
            std::this_thread::sleep_for(10ms);
        }
    }

    std::shared_ptr<AnalyticsUploader> uploader_to(const EventService& service)
    {
        auto uploader = std::make_shared<AnalyticsUploader>(service.address(), "quin", "k3y");
        // The handler captures the fixture, so the uploader's results must come in while the test
        // still runs.
        uploader->set_result_handler([this](const AnalyticsUploader::Result& result) { results_.push_back(result); });
        return uploader;
    }

    std::vector<AnalyticsUploader::Result> results_;
};

} // namespace

TEST_F(AnalyticsTest, TheQueueIsPostedAsOneBatchGroupedByEventName)
{
    EventService service;
    Op op(&defaults_);
    op.setUploader(uploader_to(service));
    Value properties = Value::dictionary({ { "view", "home" } });
    op.track("Launched");
    // The 1500 ms advance gives both view events a timestamp 1.500 s after Launched's.
    clock_->advance(1500ms);
    op.track("view", properties);
    op.track("view", Value::dictionary({ { "view", "plan" } }));
    // The caller's dictionary gained the identifier.
    EXPECT_EQ(properties.asDictionary().fetch(sym("user_id")), Value(op.id()));

    op.flushEvents();
    // The queue is emptied when the flush starts, before the service has answered.
    EXPECT_TRUE(op.events().asList().empty());
    auto received = service.wait_for(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].content_type, "application/json");
    EXPECT_EQ(received[0].api_key, "k3y");
    const std::string id = op.id();
    // Events are grouped by name in the order first seen, each with its timestamp under meta and
    // its properties with user_id added last.
    EXPECT_EQ(received[0].body,
        R"({"Launched":[{"meta":{"timestamp":"2024-01-01 00:00:00.000"},"properties":{"user_id":")" + id
            + R"("}}],"view":[{"meta":{"timestamp":"2024-01-01 00:00:01.500"},"properties":{"view":"home","user_id":")" + id
            + R"("}},{"meta":{"timestamp":"2024-01-01 00:00:01.500"},"properties":{"view":"plan","user_id":")" + id + R"("}}]})");

    // The outcome comes back on the main loop.
    wait_for_results(1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].status, 200);
    EXPECT_TRUE(results_[0].error.empty());

    // A second flush sends the empty object; nothing is sent twice.
    op.flushEvents();
    received = service.wait_for(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].body, "{}");
}

TEST_F(AnalyticsTest, SendAnalyticsUploadsOnlyWhileTrackingIsAllowed)
{
    EventService service;
    qw::app::Globals::set_op(std::make_shared<Op>(&defaults_));
    Op& op = *qw::app::Globals::op();
    op.setUploader(uploader_to(service));
    qw::app::track("Launched");
    // Both false and an unset value refuse tracking, so the one queued event stays.
    for (Value refused : { Value(false), Value() }) {
        op.saveSetting("canTrack", refused);
        qw::app::sendAnalytics();
        EXPECT_EQ(op.events().asList().size(), 1u);
    }
    // The integer 0 is treated as allowed, unlike false and an unset value.
    op.saveSetting("canTrack", 0);
    qw::app::sendAnalytics();
    EXPECT_TRUE(op.events().asList().empty());
    EXPECT_EQ(service.wait_for(1).size(), 1u);
    wait_for_results(1);
    // Counted again after the results are in, to show no second upload followed.
    EXPECT_EQ(service.count(), 1u);
}

TEST_F(AnalyticsTest, ARefusedUploadIsLoggedAndItsEventsAreGone)
{
    EventService service(500);
    Op op(&defaults_);
    op.setUploader(uploader_to(service));
    op.track("Task added");
    qw::platform::LogCapture log;
    op.flushEvents();
    wait_for_results(1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].status, 500);
    // A non-2xx answer is logged with its status, and the flushed events are not queued again.
    EXPECT_TRUE(log.contains("The analytics upload failed: the service answered with status 500"));
    EXPECT_TRUE(op.events().asList().empty());

    // Nothing listening: the error comes back too, and nothing blocks the loop.
    auto nowhere = std::make_shared<AnalyticsUploader>("http://127.0.0.1:" + std::to_string(local_http::free_port()), "quin", "k");
    nowhere->set_result_handler([this](const AnalyticsUploader::Result& result) { results_.push_back(result); });
    op.setUploader(nowhere);
    op.flushEvents();
    wait_for_results(2);
    ASSERT_EQ(results_.size(), 2u);
    EXPECT_EQ(results_[1].status, 0);
    EXPECT_FALSE(results_[1].error.empty());
}

TEST_F(AnalyticsTest, WithoutAnAddressNothingLeavesTheMachine)
{
    EXPECT_FALSE(AnalyticsUploader::program_default()->has_address());
    EXPECT_EQ(AnalyticsUploader::program_default()->events_address(), "");
    AnalyticsUploader silent("", "quin", "k");
    EXPECT_FALSE(silent.send("{}"));
    // The events address is the base, then v1/projects/<project>/events, then the key as the
    // api_key query parameter.
    EXPECT_EQ(AnalyticsUploader("https://events.example/", "p", "k").events_address(),
        "https://events.example/v1/projects/p/events?api_key=k");

    Op op(&defaults_);
    EXPECT_FALSE(op.analyticsConfigured());
    op.track("Launched");
    // With no address, track does not queue at all.
    EXPECT_TRUE(op.events().asList().empty()) << "queued with nowhere to send it";
    op.flushEvents();  // the program's own uploader has no address
    EXPECT_TRUE(op.events().asList().empty());
}

TEST_F(AnalyticsTest, TheQueueKeepsTheNewestEventsAndCountsTheDroppedInOneLine)
{
    EventService service;
    Op op(&defaults_);
    op.setUploader(uploader_to(service));
    ASSERT_TRUE(op.analyticsConfigured());
    qw::platform::LogCapture log;
    // 250 more than the cap, so e0 to e249 are dropped and e250 leads the queue.
    const std::size_t total = Op::max_queued_events + 250;
    for (std::size_t i = 0; i < total; ++i)
        op.track("e" + std::to_string(i));
    const auto& queue = op.events().asList();
    ASSERT_EQ(queue.size(), Op::max_queued_events);
    EXPECT_EQ(queue[0].asDictionary().fetch("name"), Value("e250"));
    EXPECT_EQ(queue[queue.size() - 1].asDictionary().fetch("name"), Value("e" + std::to_string(total - 1)));
    EXPECT_EQ(op.droppedEvents(), 250u);
    EXPECT_TRUE(log.entries().empty()) << "nothing logged per event";

    op.flushEvents();
    const auto received = service.wait_for(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body.find("\"e249\""), std::string::npos);
    EXPECT_NE(received[0].body.find("\"e250\""), std::string::npos);
    ASSERT_EQ(log.entries().size(), 1u);
    // The drops are reported once, at the flush, and the counter is then reset to zero.
    EXPECT_EQ(log.entries()[0], "analytics: the queue was full; its 250 oldest events were dropped to keep the newest 1000");
    EXPECT_EQ(op.droppedEvents(), 0u);
    op.track("after");
    op.flushEvents();
    service.wait_for(2);
    EXPECT_EQ(log.entries().size(), 1u) << "a flush with nothing dropped says nothing";
}

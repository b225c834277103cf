#include <gtest/gtest.h>

#include <httplib.h>

#include "ShellFixture.h"
#include "app/activity/WebServer.h"
#include "app/screens/PlanningFixture.h"
#include "common/LocalHttp.h"

using namespace qw::testing;

namespace {

// The real endpoint on a free port, over the shell on the manual loop.
class DistractionShowingTest : public ShellFixture { };

// The same with the planning screens, whose all-done screen ends the day (at 9 pm).
class DistractionAfterTheDayIsDoneTest : public PlanningFixture { };

} // namespace

TEST_F(DistractionShowingTest, ADistractionReportedOverHttpShowsTheOverlayOnceAfterItsHold)
{
    op().saveSetting("idle", 0);
    op().saveSetting("distracted_appear", 2);
    launch();
    loop_.advance(1s);
    controller_->deactivateQuin();
    loop_.advance(1s);

    qw::app::WebServer server(op(), *qw::app::Globals::work_sesh(), *qw::app::Globals::activity());
    const int port = local_http::free_port();
    server.set_port(port);
    ASSERT_TRUE(server.start_server());
    setIdle(10);
    const auto since = static_cast<long long>(now()) - 300;
    httplib::Client client("127.0.0.1", port);
    auto reply = client.Get(("/distracting-sites?isDistracted=true&distractedSince=" + std::to_string(since)).c_str());
    ASSERT_TRUE(reply);
    EXPECT_EQ(nlohmann::ordered_json::parse(reply->body)["willShowViaDistraction"], true);

    loop_.advance(95s);
    EXPECT_FALSE(controller_->activated()) << "held for 100 s";
    loop_.advance(6s);
    EXPECT_TRUE(controller_->activated());
    controller_->deactivateQuin();
    loop_.advance(60s);
    EXPECT_FALSE(controller_->activated()) << "the report was used up by the showing";
}

// "I'm Done for the Day!" keeps the overlay away until the day end, and the endpoint says so:
// every report of a long distraction during that hold is answered false and leaves the flag
// clear. After the day end a report shows the overlay once its 100 s have passed, as before.
TEST_F(DistractionAfterTheDayIsDoneTest, ReportsDuringTheDaysHoldAreAnsweredFalseAndAfterItsEndShowTheOverlay)
{
    op().saveSetting("idle", 0);
    op().saveSetting("distracted_appear", 2);
    set_local_time(2026, 12, 13, 20, 55);
    addTask(today, "A", "done");
    start();
    panel().switchPanelView("success");
    panel().activeView().send(qw::runtime::Symbol("im_done_for_the_day_action"));
    loop_.advance(1s);
    ASSERT_FALSE(controller_->activated());

    qw::app::WebServer server(op(), *qw::app::Globals::work_sesh(), *qw::app::Globals::activity());
    const int port = local_http::free_port();
    server.set_port(port);
    ASSERT_TRUE(server.start_server());
    setIdle(10);
    const std::string query
        = "/distracting-sites?isDistracted=true&distractedSince=" + std::to_string(static_cast<long long>(now()) - 600);
    httplib::Client client("127.0.0.1", port);
    const auto report = [&] {
        auto reply = client.Get(query.c_str());
        EXPECT_TRUE(reply);
        return reply ? nlohmann::ordered_json::parse(reply->body)["willShowViaDistraction"] : nlohmann::ordered_json();
    };

    for (int poll = 1; poll <= 30; ++poll) {
        EXPECT_EQ(report(), false) << "poll " << poll;
        EXPECT_FALSE(qw::app::Globals::activity()->activateViaDistraction()) << "poll " << poll;
        loop_.advance(6s);
        EXPECT_FALSE(controller_->activated()) << "poll " << poll;
    }

    loop_.advance(3min);
    ASSERT_TRUE(op().isAtEndOfDay());
    EXPECT_FALSE(controller_->activated());
    EXPECT_EQ(report(), true);
    loop_.advance(95s);
    EXPECT_FALSE(controller_->activated()) << "held for 100 s";
    loop_.advance(6s);
    EXPECT_TRUE(controller_->activated());
}

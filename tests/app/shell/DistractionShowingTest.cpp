#include <gtest/gtest.h>

#include <httplib.h>

#include "ShellFixture.h"
#include "app/activity/WebServer.h"
#include "common/LocalHttp.h"

using namespace qw::testing;

namespace {

// The real endpoint on a free port, over the shell on the manual loop.
class DistractionShowingTest : public ShellFixture { };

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

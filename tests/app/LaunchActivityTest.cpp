#include <string>
#include <vector>

#include <httplib.h>

#include "app/activity/ActivityState.h"
#include "app/activity/WebServer.h"
#include "app/activity/WorkSessionController.h"
#include "app/AppDelegate.h"
#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/day/WorkSession.h"
#include "app/Globals.h"
#include "common/LocalHttp.h"
#include "lib/conveniences/DateText.h"
#include "lib/model/Record.h"

using namespace qw::testing;

namespace {

class LaunchActivityTest : public DayModelFixture {
protected:
    ~LaunchActivityTest() override
    {
        delegate_.reset();
        qw::app::Globals::reset();
    }

    std::unique_ptr<qw::app::AppDelegate> delegate_;
};

} // namespace

TEST_F(LaunchActivityTest, LaunchMakesTheWorkSessionsAndTheEndpointAndClosesOldSessions)
{
    // An earlier run left a session running, stamped ten minutes ago; it last wrote two
    // minutes of progress.
    open_database();
    const auto stamp = qw::conveniences::string_with_format(qw::runtime::Time::now() - 600.0, qw::runtime::Symbol("iso8601"));
    Value row = qw::app::WorkSession::model().create_record(Value::dictionary({ { sym("task"), "Old" },
        { sym("stamp"), stamp }, { sym("timer_duration"), 25 }, { sym("completed_duration"), 120 },
        { sym("status"), "active" } }));
    row.as<qw::model::Record>().save();

    delegate_ = std::make_unique<qw::app::AppDelegate>(&defaults_);
    const int port = local_http::free_port();
    delegate_->setServerPort(port);
    ASSERT_TRUE(delegate_->launch());
    ASSERT_TRUE(qw::app::Globals::activity());
    ASSERT_TRUE(qw::app::Globals::work_sesh());
    EXPECT_FALSE(qw::app::Globals::work_sesh()->activeSession().truthy());
    EXPECT_EQ(column_of("SELECT status || ' ' || completed_duration FROM work_sessions"),
        (std::vector<std::string> { "quit 120" }));

    // The endpoint answers on the port it was given.
    ASSERT_TRUE(delegate_->server());
    EXPECT_TRUE(delegate_->server()->is_running());
    httplib::Client client("127.0.0.1", port);
    auto reply = client.Get("/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find(qw::app::WebServer::index_text), std::string::npos) << reply->body;
    // The one-second chain runs on the main loop.
    EXPECT_GE(loop_.scheduled_timer_count(), 1u);
    // No analytics service in this build: the launch event is not queued.
    EXPECT_TRUE(qw::app::Globals::op()->events().asList().empty());
}

#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/DatabaseSetup.h"
#include "app/day/KeyVal.h"
#include "app/day/PlanningStat.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "common/SqlColumn.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/Record.h"
#include "lib/model/sqlite/Database.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/FakeClock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

namespace qw::testing {

using runtime::Value;

inline Value sym(const char* name)
{
    return Value::symbol(name);
}

// A home of its own (data and config folders in a fresh temporary folder), the
// program's database with the four tables, user defaults in a file of the test's own,
// and a manual run loop whose fake clock is the process's clock.
class DayModelFixture : public ::testing::Test {
protected:
    DayModelFixture()
        : data_home_("XDG_DATA_HOME", (folder_.path() / "data").string())
        , config_home_("XDG_CONFIG_HOME", (folder_.path() / "config").string())
        , clock_(std::make_shared<platform::FakeClock>())
        , installation_(*clock_)
        , loop_(clock_)
        , defaults_(folder_.path() / "config" / "defaults.json")
    {
        previous_loop_ = platform::RunLoop::install_main(&loop_);
    }
    ~DayModelFixture() override { platform::RunLoop::install_main(previous_loop_); }

    // Registers the database, sets it up as start-up does and creates the tables.
    void open_database()
    {
        adapter_ = model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { sym("logger"), false }, { sym("ns_log"), false } }));
        app::DatabaseSetup::useWriteAheadLog(adapter_->db());
        for (auto* records : { &app::Task::model(), &app::KeyVal::model(), &app::WorkSession::model(), &app::PlanningStat::model() })
            records->create_table();
    }

    // The first column of every row of a query, read with a connection of its own.
    std::vector<std::string> column_of(const std::string& sql) { return first_column(adapter_->db_path(), sql); }

    // Sets the clock to a local wall time.
    void set_local_time(int year, int month, int day, int hour, int minute = 0, int second = 0)
    {
        clock_->set(std::chrono::nanoseconds(runtime::Time::local(year, month, day, hour, minute, second).nanoseconds_since_epoch()));
    }

    TempFolder folder_;
    ScopedEnvironment data_home_;
    ScopedEnvironment config_home_;
    std::shared_ptr<platform::FakeClock> clock_;
    platform::ClockInstallation installation_;
    platform::ManualRunLoop loop_;
    platform::RunLoop* previous_loop_ = nullptr;
    platform::UserDefaults defaults_;
    std::shared_ptr<model::DBHAdapter> adapter_;
};

} // namespace qw::testing

/*
 * Runs the program's launch: the software updater starts when launching will finish, then launch()
 * sets up the database, the settings, the menu-bar item, the window and the local endpoint in that
 * order, stopping at the first step that leaves the program unusable. Every sentence passed to
 * say() is both logged and kept, so that tellWhyTheLaunchStopped can show them all in one alert
 * after a failed launch. The database steps report through DatabaseSetup's refusals, and all
 * start-up writes to the tables happen in one transaction on the adapter. Later application events
 * are only forwarded to the window controller, and do nothing while it does not exist.
 */
#include "app/AppDelegate.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/DatabaseSetup.h"
#include "app/activity/ActivityState.h"
#include "app/activity/ProcessOperations.h"
#include "app/activity/WebServer.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/KeyVal.h"
#include "app/day/Op.h"
#include "app/day/PlanningStat.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "app/Globals.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/WindowController.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseOpenError.h"
#include "lib/model/sqlite/Statement.h"
#include "platform/controls/Alert.h"
#include "platform/controls/AlertPresenter.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/services/IdleTimeReader.h"
#include "platform/services/SoftwareUpdater.h"

namespace qw::app {

using runtime::Value;

namespace {

constexpr const char* data_folder = "/Quindleway";
// Handed to the store as it stands, without the application-support prefix the folder gets; the
// checks below use the adapter's own db_path.
constexpr const char* database_name = "/Quindleway/quindle_way.db";

std::vector<std::string> task_columns(model::Database& db)
{
    std::vector<std::string> names;
    model::Statement info(db, "PRAGMA table_info(tasks);");
    while (info.step())
        names.push_back(model::SQLDBAdapter::cell_text(info.row().at("name")));
    return names;
}

// Numbers the tasks of each day 0, 1, 2, ... with the open tasks first ("not-done"
// sorts after "done", so descending status puts them first).
void number_tasks_per_day(model::Database& db)
{
    struct Row {
        std::int64_t id;
        std::string day;
    };
    // The rows are read into memory and the reading statement is closed by the end of the block
    // before any UPDATE runs, so no write happens while that statement is still stepping.
    std::vector<Row> rows;
    {
        model::Statement tasks(db, "SELECT id, day FROM tasks ORDER BY day ASC, status DESC, id ASC;");
        while (tasks.step()) {
            const model::Row row = tasks.row();
            rows.push_back({ std::get<std::int64_t>(row.at("id")), model::SQLDBAdapter::cell_text(row.at("day")) });
        }
    }
    std::string day;
    std::int64_t counter = 0;
    for (const Row& row : rows) {
        // The query orders by day, so each day's rows are contiguous and one reset per change of
        // day is enough: days A, A, B get ordr 0, 1, 0.
        if (row.day != day)
            counter = 0;
        day = row.day;
        // Both values come from std::to_string of integers, so no text read from the table goes
        // into the SQL.
        db.exec("UPDATE tasks SET ordr = " + std::to_string(counter) + " WHERE id = " + std::to_string(row.id) + ";");
        ++counter;
    }
}

} // namespace

AppDelegate::AppDelegate(platform::UserDefaults* defaults) : defaults_(defaults) { }

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching(platform::Application&)
{
    initUpdates();
}

void AppDelegate::applicationDidResignActive(platform::Application&)
{
    // Before a launch, or after one that failed, there is no window controller, and this does
    // nothing.
    if (windowController_ && windowController_->activated())
        windowController_->deactivateQuin();
}

void AppDelegate::applicationDidChangeScreenParameters(platform::Application&)
{
    if (windowController_)
        windowController_->displayChanged();
}

void AppDelegate::initUpdates()
{
    auto& updater = platform::SoftwareUpdater::shared();
    updater.resetUpdateCycle();
    updater.setAutomaticallyChecksForUpdates(true);
    // In seconds: one check an hour.
    updater.setUpdateCheckInterval(3600);
    updater.checkForUpdatesInBackground();
}

void AppDelegate::applicationDidFinishLaunching(platform::Application&)
{
    try {
        // A launch that answers false and one that throws both mark the launch as failed; a thrown
        // error's text is said so that the alert shows it too.
        failed_ = !launch();
    } catch (const std::exception& failure) {
        say(std::string("The start-up failed: ") + failure.what());
        failed_ = true;
    }
    if (failed_)
        tellWhyTheLaunchStopped();
}

void AppDelegate::say(std::string sentence)
{
    platform::Log::write(sentence);
    // Logged before it is moved into the list, since the move leaves the parameter empty.
    said_.push_back(std::move(sentence));
}

void AppDelegate::tellWhyTheLaunchStopped()
{
    // Started from a launcher or at login, a person would otherwise see nothing at all.
    // No notification: a notification service may not be running.
    if (said_.empty() || !platform::Alert::presenter().reachesAPerson())
        return;
    // Sentences are joined with a blank line between them and none before the first.
    std::string text;
    for (const std::string& sentence : said_)
        text += (text.empty() ? "" : "\n\n") + sentence;
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::Alert::Critical);
    alert->setMessageText("Quindleway cannot start");
    alert->setInformativeText(text);
    alert->addButtonWithTitle("OK");
    // Blocks until the person closes the alert.
    alert->runModal();
}

bool AppDelegate::launch()
{
    // Cleared first so that the event handlers above see no window controller until initWindow has
    // made one.
    windowController_ = nullptr;
    if (!initDatabase())
        return false;
    // The settings are restored before the window and the endpoint, which use them through
    // Globals.
    initOP();
    menuBarController_ = MenuBarIconController::make();
    // The menu-bar item must exist before this call, which hands it to the window controller.
    initWindow();
    Globals::set_menu_bar(menuBarController_);
    // Last, because it dereferences the settings, work-session and activity globals that the
    // earlier steps set up.
    initServer();
    track("Launched");
    return true;
}

bool AppDelegate::initDatabase()
{
    // The data folder is the application-support folder plus "/Quindleway".
    const auto folder = platform::FileLocations::application_support().string() + data_folder;
    std::error_code error;
    // Only said, not fatal: whether the launch can go on is decided by the writability check
    // below.
    if (!platform::FileLocations::create_folder(folder, error))
        say("Could not create the data folder " + folder + ": " + error.message());
    auto adapter = model::DBHAdapter::create(database_name,
        Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }),
        DatabaseSetup::startup_busy_timeout);
    // Nothing may open the file before it is known to be writable, nor write to it
    // before it is known to be sound; and what start-up writes it writes in one
    // transaction, so that a start-up that cannot finish leaves the file as it was.
    if (const auto unwritable = DatabaseSetup::unwritable(adapter->db_path()); !unwritable.empty()) {
        for (const std::string& sentence : unwritable)
            say(sentence);
        return false;
    }
    DatabaseSetup setup(*adapter);
    model::Database* db = nullptr;
    try {
        // Opening the connection can throw; an open failure becomes the setup's refusal, and the
        // sentence giveUp answers is what gets said.
        db = &adapter->db();
    } catch (const model::DatabaseOpenError& failure) {
        setup.refuse({ "Could not open the database " + failure.path().string() + ": " + failure.reason(), {} });
        say(setup.giveUp());
        return false;
    }
    // Short-circuits, so a file that fails the integrity check never reaches tableChecks and its
    // writes.
    if (!setup.checkIntegrity() || !tableChecks(setup)) {
        say(setup.giveUp());
        return false;
    }
    // Switching the journal mode writes to the file, so it waits until the tables are
    // known to be there; when it cannot be switched the program runs on in the old mode.
    DatabaseSetup::useWriteAheadLog(*db);
    // The start-up busy timeout is swapped for the normal one only once start-up has finished.
    adapter->set_busy_timeout(DatabaseSetup::busy_timeout);
    return true;
}

bool AppDelegate::tableChecks(DatabaseSetup& setup)
{
    model::DBHAdapter& adapter = setup.adapter();
    const std::string database = adapter.db_path().string();
    // What the checks are doing, for the log when they fail.
    std::string step = "check the tables of the database " + database;
    try {
        adapter.transaction([&]() -> Value {
            // A table is created only when it is missing, so a launch on a complete database
            // changes none of them.
            for (model::ModelClass* records : { &Task::model(), &KeyVal::model(), &WorkSession::model(), &PlanningStat::model() }) {
                if (records->table_exists())
                    continue;
                step = "create the table " + records->table_name() + " in the database " + database;
                records->create_table();
            }
            step = "check the tasks table of the database " + database;
            model::Database& db = adapter.db();
            const std::vector<std::string> columns = task_columns(db);
            auto has = [&](const char* name) { return std::find(columns.begin(), columns.end(), name) != columns.end(); };
            // The columns are added, and the tasks numbered, only when ordr is missing, so an
            // existing order is never renumbered; `has` still sees the column list read before any
            // ALTER.
            if (!has("ordr")) {
                db.exec("ALTER TABLE tasks ADD COLUMN ordr integer(128)");
                if (!has("last_ordr"))
                    db.exec("ALTER TABLE tasks ADD COLUMN last_ordr integer(128)");
                number_tasks_per_day(db);
            }
            // Runs on every launch, not only after the columns were added.
            db.exec(model::SQLDBAdapter::create_index_sql("tasks", Value("day"), Value()));
            return Value();
        });
    } catch (const model::DatabaseError& failure) {
        // A failure outside the statement means the file itself cannot be used; otherwise the
        // refusal names the step recorded in `step` when it failed.
        setup.refuse(DatabaseSetup::outsideTheStatement(failure)
                ? DatabaseSetup::unusable(adapter.db_path(), failure)
                : DatabaseSetup::Refusal { "Could not " + step + " (" + failure.reason() + ")", {} });
        return false;
    } catch (const std::exception& failure) {
        // A query that could not run (the adapter answers no rows) keeps SQLite's code.
        const model::DatabaseError refused(failure.what(), adapter.last_error_code(), adapter.last_error());
        setup.refuse(DatabaseSetup::outsideTheStatement(refused)
                ? DatabaseSetup::unusable(adapter.db_path(), refused)
                : DatabaseSetup::Refusal { "Could not " + step + " (" + failure.what() + ")", {} });
        return false;
    }
    return true;
}

void AppDelegate::initOP()
{
    Globals::set_op(Op::restore(defaults_));
}

void AppDelegate::initWindow()
{
    windowController_ = WindowController::make(menuBarController_);
    windowController_->setMenuBarController(menuBarController_);
}

void AppDelegate::initServer()
{
    server_ = std::make_unique<WebServer>(*Globals::op(), *Globals::work_sesh(), *Globals::activity());
    // The default port is kept unless setServerPort was called before the launch.
    if (server_port_)
        server_->set_port(*server_port_);
    // A server that cannot start is only logged; the launch still succeeds.
    if (!server_->start_server())
        platform::Log::write("The local endpoint is not available: the browser extension cannot reach the program");
}

} // namespace qw::app

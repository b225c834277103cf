/*
 * Tests how the application delegate starts against real SQLite files in a fixture folder: a first
 * start, the upgrade of an older tasks table, the day index, restored settings, write-ahead
 * logging, and the many ways a start is refused. Most tests first write the database files, then
 * launch through AppDelegate or the platform Application. They then compare the tables, the log,
 * Globals and the files' bytes with what is expected. Launches that must exit, switch user or
 * change process limits run in a child process under EXPECT_EXIT. OtherProgram forks a process
 * that holds a real write transaction, so lock conflicts come from another process.
 */
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "app/AppDelegate.h"
#include "app/DatabaseFiles.h"
#include "app/DatabaseSetup.h"
#include "app/Globals.h"
#include "app/activity/WebServer.h"
#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/QuinWindow.h"
#include "app/shell/WindowController.h"
#include "common/EndpointTurn.h"
#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/Store.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseError.h"
#include "lib/model/sqlite/Statement.h"
#include "platform/controls/Alert.h"
#include "platform/controls/AlertPresenter.h"
#include "platform/controls/MenuItem.h"
#include "platform/services/SoftwareUpdater.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"

using namespace qw::testing;
using qw::app::AppDelegate;
using qw::app::Globals;
using qw::runtime::Value;

namespace {

// The members folder_, defaults_ and adapter_ are not declared here, so they come from
// DayModelFixture. The helpers below build files under folder_ and read them back through SQL or
// as raw bytes.
class AppDelegateTest : public DayModelFixture {
protected:
    // A launch starts the endpoint on its fixed port.
    void SetUp() override { ASSERT_EQ(qw::testing::takeEndpointTurn(), ""); }
    // A launch leaves its op and controllers in Globals. Tests such as
    // ATableThatCannotBeCreatedStopsTheLaunch expect Globals::op() to be empty, so each test
    // resets Globals when it ends.
    ~AppDelegateTest() override { Globals::reset(); }

    // The path sits under the fixture's folder and starts out absent. A first launch is expected
    // to create its parent folder.
    std::filesystem::path database() const { return folder_.path() / "data" / "Quindleway" / "quindle_way.db"; }

    // Writes a database as the program left it before tasks were ordered.
    void write_old_database()
    {
        std::filesystem::create_directories(database().parent_path());
        qw::model::Database db(database());
        // The table has nocase collations and no ordr or last_ordr column. It is written with raw
        // SQL through qw::model::Database, so it gets no day index either.
        db.exec(R"(CREATE TABLE "tasks" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "task" text collate nocase,)"
                R"( "detail" text collate nocase, "why" text collate nocase, "day" text collate nocase, "status" text collate nocase );)");
        // By day the rows are: 2024-01-01 with b done and d not-done; 2024-01-02 with a done, c
        // not-done, e done and f not-done; 2024-01-03 with g done. This mix lets the upgrade's
        // order be traced within each day.
        db.exec(R"(INSERT INTO tasks (task, day, status) VALUES ('a', '2024-01-02', 'done'), ('b', '2024-01-01', 'done'),)"
                R"( ('c', '2024-01-02', 'not-done'), ('d', '2024-01-01', 'not-done'), ('e', '2024-01-02', 'done'),)"
                R"( ('f', '2024-01-02', 'not-done'), ('g', '2024-01-03', 'done'))");
    }

    // Returns the first column of each row as text. Tests also use it for an UPDATE and ignore the
    // result.
    std::vector<std::string> rows(const std::string& sql) { return first_column(database(), sql); }

    std::string bytes(const std::filesystem::path& file) const
    {
        // Reads the whole file so that two snapshots can be compared byte for byte.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the launch in a child process as a user to whom permissions apply: as root
    // (tests in containers) it gives the test's folder to "nobody" and becomes that user.
    // The child's exit status is 0 when the launch went through, else 1.
    void launch_as_plain_user()
    {
        // Only root can switch user. A run that is not root keeps its own user, and permissions
        // already apply to that user.
        if (geteuid() == 0) {
            // Exit code 2 marks a failed switch. It differs from the 1 the test expects, so
            // EXPECT_EXIT reports the failure instead of passing.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::_Exit(2);
        }
        // std::_Exit ends the child at once, without destructors or atexit handlers. The exit code
        // alone carries the launch's result back to the parent.
        std::_Exit(AppDelegate(&defaults_).launch() ? 0 : 1);
    }

    // The database and its -wal, -shm and -journal files by their bytes (size and hash);
    // absent files are left out, and a folder where a file should be shows as "folder".
    std::map<std::string, std::string> files() const
    {
        // Keys are the suffixes from DatabaseFiles::suffixes. Comparing two maps therefore shows
        // any file that appeared, vanished or changed size or content.
        std::map<std::string, std::string> found;
        for (const char* suffix : qw::app::DatabaseFiles::suffixes) {
            const std::filesystem::path file = database().string() + suffix;
            // Tested before exists(), which is also true for a folder.
            if (std::filesystem::is_directory(file)) {
                found[suffix] = "folder";
            } else if (std::filesystem::exists(file)) {
                const std::string content = bytes(file);
                // Size plus std::hash is enough to tell two snapshots apart within one run. The
                // text is never compared across runs.
                found[suffix] = std::to_string(content.size()) + " bytes, hash " + std::to_string(std::hash<std::string> {}(content));
            }
        }
        return found;
    }

    // Writes the database as the program leaves it: the four tables and the index of
    // `day`, in write-ahead-log mode, closed (so without -wal and -shm files).
    void write_current_database(const std::string& then = {})
    {
        // open_database makes the current tables through the fixture's adapter.
        open_database();
        // Adds the day index with the same SQL the adapter generates. A launch should then find
        // nothing to add.
        adapter_->db().exec(qw::model::SQLDBAdapter::create_index_sql("tasks", Value("day"), Value()));
        adapter_->db().exec("INSERT INTO tasks (task, day, ordr, status) VALUES ('a', '2024-01-01', 0, 'not-done');");
        // Extra SQL runs for some cases. Dropping planning_stats leaves a table to create, and
        // filling a notes table gives pages to damage.
        if (!then.empty())
            adapter_->db().exec(then);
        adapter_->close();
    }

    // Gives the folder and everything in it to user and group 65534, and only when running as
    // root. After the child of launch_as_plain_user switches to that user, it meets the modes that
    // chmod sets. lchown changes a link itself, not what it points to.
    void give_folder_to_plain_user()
    {
        if (geteuid() != 0)
            return;
        ASSERT_EQ(::chown(folder_.path().c_str(), 65534, 65534), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
};

} // namespace

// Goes through Application and finishLaunching, so the delegate's launch hooks run as they do in
// the program.
TEST_F(AppDelegateTest, AFirstLaunchMakesTheFolderTheTablesAndANewSettingsObject)
{
    ASSERT_FALSE(std::filesystem::exists(database().parent_path()));
    auto delegate = std::make_shared<AppDelegate>(&defaults_);
    qw::platform::Application application;
    application.setDelegate(delegate);
    application.finishLaunching();
    EXPECT_FALSE(delegate->launchFailed());

    EXPECT_TRUE(std::filesystem::is_directory(database().parent_path()));
    // ORDER BY rowid lists sqlite_master entries in the order they were created. The expected list
    // therefore also fixes the order in which the launch creates the four tables.
    EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' ORDER BY rowid"),
        (std::vector<std::string> { "tasks", "key_vals", "work_sessions", "planning_stats" }));
    EXPECT_EQ(rows("SELECT name FROM pragma_table_info('tasks')"),
        (std::vector<std::string> { "id", "task", "detail", "why", "day", "ordr", "last_ordr", "status" }));
    EXPECT_EQ(rows("SELECT name FROM pragma_table_info('work_sessions')"),
        (std::vector<std::string> { "id", "task", "task_id", "timer_duration", "completed_duration", "notify", "sound",
            "block_distracting", "rating", "stamp", "status" }));
    // A new database gets both tasks_day_idx and tasks_id_idx. An upgraded one gets only
    // tasks_day_idx, as the next tests check.
    EXPECT_EQ(rows("SELECT name FROM pragma_index_list('tasks') ORDER BY name"),
        (std::vector<std::string> { "tasks_day_idx", "tasks_id_idx" }));

    ASSERT_TRUE(Globals::op());
    // 15 is the idle value a new settings object starts with.
    EXPECT_EQ(Globals::op()->setting("idle"), Value(15));
    // No analytics service in this build: the launch event has nowhere to go and is not queued.
    EXPECT_TRUE(Globals::op()->events().asList().empty());
    // The launch does not write the new settings object into the stored defaults.
    EXPECT_FALSE(defaults_.contains("op"));
}

// The upgrade fills ordr within each day, open tasks first, and leaves last_ordr NULL. It runs
// only once.
TEST_F(AppDelegateTest, AnOldTasksTableGetsItsOrdersOpenTasksFirstOnce)
{
    write_old_database();
    AppDelegate delegate(&defaults_);
    ASSERT_TRUE(delegate.launch());
    // For 2024-01-01: d (not-done) gets 0 and b (done) gets 1. For 2024-01-02: c 0 and f 1
    // (not-done, by id), then a 2 and e 3 (done, by id). For 2024-01-03: g gets 0.
    const std::vector<std::string> migrated { "a:2024-01-02:2:NULL", "b:2024-01-01:1:NULL", "c:2024-01-02:0:NULL",
        "d:2024-01-01:0:NULL", "e:2024-01-02:3:NULL", "f:2024-01-02:1:NULL", "g:2024-01-03:0:NULL" };
    const std::string query = "SELECT task || ':' || day || ':' || ordr || ':' || coalesce(last_ordr, 'NULL') FROM tasks ORDER BY id";
    EXPECT_EQ(rows(query), migrated);
    // The upgraded table gets only the day index, not tasks_id_idx.
    EXPECT_EQ(rows("SELECT name FROM pragma_index_list('tasks')"), (std::vector<std::string> { "tasks_day_idx" }));

    // A second launch, after the user reordered a day, changes nothing.
    rows("UPDATE tasks SET ordr = 9 WHERE task = 'g'");
    ASSERT_TRUE(AppDelegate(&defaults_).launch());
    auto again = migrated;
    again.back() = "g:2024-01-03:9:NULL";
    EXPECT_EQ(rows(query), again);
}

// The table already has ordr, so it is not renumbered. The NULL ordr of b stays NULL, and only the
// missing day index is added.
TEST_F(AppDelegateTest, AnOrderedTasksTableWithoutTheDayIndexGetsItAndKeepsItsRows)
{
    std::filesystem::create_directories(database().parent_path());
    {
        qw::model::Database db(database());
        db.exec(R"(CREATE TABLE "tasks" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "task" text, "detail" text,)"
                R"( "why" text, "day" text, "ordr" integer, "last_ordr" integer, "status" text );)");
        db.exec("INSERT INTO tasks (task, day, ordr, status) VALUES ('a', '2024-01-01', 5, 'done'), ('b', '2024-01-01', NULL, 'not-done');");
    }
    ASSERT_TRUE(AppDelegate(&defaults_).launch());
    EXPECT_EQ(rows("SELECT name FROM pragma_index_list('tasks')"), (std::vector<std::string> { "tasks_day_idx" }));
    EXPECT_EQ(rows("SELECT task || ':' || coalesce(ordr, 'NULL') FROM tasks ORDER BY id"),
        (std::vector<std::string> { "a:5", "b:NULL" }));
}

TEST_F(AppDelegateTest, ATableThatCannotBeCreatedStopsTheLaunch)
{
    std::filesystem::create_directories(database().parent_path());
    {
        qw::model::Database db(database());
        // A view takes the name key_vals, so creating that table must fail.
        db.exec("CREATE VIEW key_vals AS SELECT 1 AS key;");
    }
    qw::platform::LogCapture log;
    auto delegate = std::make_shared<AppDelegate>(&defaults_);
    qw::platform::Application application;
    application.setDelegate(delegate);
    application.finishLaunching();
    EXPECT_TRUE(delegate->launchFailed());
    EXPECT_TRUE(log.contains("Could not create the table key_vals"));
    // The refused launch leaves no settings object behind in Globals.
    EXPECT_FALSE(Globals::op());
}

TEST_F(AppDelegateTest, TheStoredSettingsAreRestoredAndAnUnreadableArchiveIsReplaced)
{
    // The stored archive is a dictionary with the class name and a settings dictionary that gives
    // only idle.
    defaults_.set_value("op", Value::dictionary({ { "class", "Op" }, { "settings", Value::dictionary({ { "idle", 45 } }) } }));
    ASSERT_TRUE(AppDelegate(&defaults_).launch());
    EXPECT_EQ(Globals::op()->setting("idle"), Value(45));
    EXPECT_EQ(Globals::op()->setting("auto"), Value(0)); // a time setting takes its default
    EXPECT_TRUE(Globals::op()->setting("canTrack").isNil()); // a choice does not

    // A text where a dictionary is expected cannot be read. The launch logs this and starts with
    // default settings instead of failing.
    defaults_.set_value("op", Value("garbage"));
    qw::platform::LogCapture log;
    ASSERT_TRUE(AppDelegate(&defaults_).launch());
    EXPECT_EQ(Globals::op()->setting("auto"), Value(0));
    EXPECT_TRUE(log.contains("The stored settings could not be read"));
}

TEST_F(AppDelegateTest, TheDatabaseIsSetUpForWriteAheadLoggingWithoutTheEndpoint)
{
    ASSERT_TRUE(AppDelegate(&defaults_).launch());
    // The journal mode is kept in the file, so the new connection that rows() opens reports it.
    EXPECT_EQ(rows("PRAGMA journal_mode"), (std::vector<std::string> { "wal" }));
    // The store's adapter must be a DBHAdapter. Its own connection is asked because synchronous is
    // a per-connection setting, and a fresh connection would show its own default.
    auto adapter = std::dynamic_pointer_cast<qw::model::DBHAdapter>(qw::model::Store::singleton()->db_adapter());
    ASSERT_TRUE(adapter);
    qw::model::Statement synchronous(adapter->db(), "PRAGMA synchronous");
    ASSERT_TRUE(synchronous.step());
    EXPECT_EQ(std::get<std::int64_t>(synchronous.row().at("synchronous")), 1);  // NORMAL
}

TEST_F(AppDelegateTest, ADatabaseThatCannotBeOpenedIsNamedAsSuch)
{
    std::filesystem::create_directories(database());  // a folder where the file should be
    qw::platform::LogCapture log;
    EXPECT_FALSE(AppDelegate(&defaults_).launch());
    ASSERT_FALSE(log.entries().empty());
    // rfind with position 0 returning 0 means the first log entry starts with this prefix.
    // SQLite's reason follows the colon.
    EXPECT_EQ(log.entries().front().rfind("Could not open the database " + database().string() + ": ", 0), 0u)
        << log.entries().front();
    // The failed open must stop the launch before any table creation is tried.
    EXPECT_FALSE(log.contains("Could not create the table"));
}

// A database that cannot be written would fail every save without a word; opening it
// would leave a read-only -shm file that keeps failing later starts.
TEST_F(AppDelegateTest, ADatabaseThatCannotBeWrittenStopsTheLaunchBeforeItIsOpened)
{
    // Each case makes one path unwritable: the database, its -shm file, or the folder. Each logs
    // the path under its own prefix.
    const struct {
        const char* what;
        std::filesystem::path file;
        const char* logged;
    } cases[] = {
        { "database", database(), "The database " },
        { "shared-memory file", database().string() + "-shm", "The database file " },
        { "folder", database().parent_path(), "The database folder " },
    };
    for (const auto& c : cases) {
        // Each case starts over with an old database and an empty -shm file, so both paths exist
        // for chmod.
        std::filesystem::remove_all(database().parent_path());
        write_old_database();
        std::ofstream(database().string() + "-shm", std::ios::app).close();
        const std::string before = bytes(database());
        // The chown has to happen while the test still owns or can write the folder, before chmod
        // takes away write access.
        give_folder_to_plain_user();
        ::chmod(c.file.c_str(), c.file == database().parent_path() ? 0555 : 0444);

        // EXPECT_EXIT reads this text as a regular expression over the child's stderr. The dots in
        // the path match any character, including themselves.
        const std::string message = std::string(c.logged) + c.file.string() + " cannot be written";
        // Runs in a forked child, so the user switch and anything the launch opened end with it.
        // The test process keeps its own user.
        EXPECT_EXIT(launch_as_plain_user(), ::testing::ExitedWithCode(1), message) << c.what;

        ::chmod(database().parent_path().c_str(), 0755);
        // After write access is restored: the database bytes are unchanged, no -wal exists and the
        // -shm is still empty. The check ran before SQLite opened the file.
        EXPECT_EQ(bytes(database()), before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(database().string() + "-wal")) << c.what;
        EXPECT_EQ(std::filesystem::file_size(database().string() + "-shm"), 0u) << c.what;
    }
}

namespace {

// Another program that holds the database in the middle of a write transaction, from
// its own process, until it is let go.
class OtherProgram {
public:
    // Two pipes synchronise the processes. The child writes one byte on ready once its SQL has
    // run, then blocks reading done. Closing the write end of done gives the child end-of-file,
    // and it rolls back.
    OtherProgram(const std::filesystem::path& database, const std::string& sql)
    {
        int ready[2];
        int done[2];
        // If a pipe cannot be made, no child is forked and held_ stays false, so holds() fails the
        // test's assertion.
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        pid_ = ::fork();
        // The child holds the transaction through its own connection, so the lock is taken by
        // another process.
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            char byte = 1;
            {
                qw::model::Database db(database);
                db.exec(sql);
                (void)!::write(ready[1], &byte, 1);
                (void)!::read(done[0], &byte, 1);
                // Rolls back the held insert before the child exits.
                db.exec("ROLLBACK;");
            }
            // The child is a copy of the test process. std::_Exit keeps it from running the test
            // framework's exit handlers and the fixture's destructors.
            std::_Exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        // Keeps the write end of done. Closing it is the signal to let go.
        release_ = done[1];
        char byte = 0;
        // held_ becomes true only when the byte arrives. If the child dies first, its end of ready
        // closes, read returns 0 and held_ stays false.
        held_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    // Closes release_ before waitpid. Otherwise the parent would wait forever for a child that is
    // blocked on the pipe while holding the lock.
    ~OtherProgram()
    {
        ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool holds() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// A disk that cannot take more of the database: SQLite's own limit of its pages, set on
// every connection the process opens, refuses to let the file grow (SQLITE_FULL).
int no_more_pages(sqlite3* db, char**, const sqlite3_api_routines*)
{
    // Registered through sqlite3_auto_extension, so it runs on each new connection. SQLite raises
    // a smaller limit to the file's current page count. An existing file therefore cannot grow,
    // and a new one cannot go past one page.
    sqlite3_exec(db, "PRAGMA max_page_count = 1;", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// The fault simulated in the child: none, a disk that refuses growth, or a file-size limit that
// makes writes fail.
enum class Fault { none, disk_full, write_error };

} // namespace

// A start that cannot use the database says why and leaves its files byte for byte as
// they were: it writes nothing before it knows it can finish, and lets go of the file
// without leaving the -wal and -shm files SQLite makes while reading one in
// write-ahead-log mode (which, beside a database moved away without them, make it
// unreadable).
TEST_F(AppDelegateTest, AStartThatCannotUseTheDatabaseLeavesItsFilesAsTheyWere)
{
    const std::string file = "The database " + database().string();
    // In use: another process holds a write lock. The expected text says the lock was held for 3
    // seconds; OtherProgram keeps its lock until it is destroyed.
    const std::string in_use = file + " is in use by another program, which kept it locked for 3 seconds; it is left untouched."
        " Start the program again once the other program has let go of it";
    const std::string full = file + " cannot be used: the disk that holds it is full; it is left untouched."
        " Free some space on it and start the program again";
    const std::string failing = file + " cannot be used: the disk reported an input/output error (disk I/O error);"
        " it is left untouched. Check the disk and start the program again";
    const std::string hold = "INSERT INTO tasks (task, day, status) VALUES ('held', '2024-01-04', 'not-done');";
    // Each case prepares the files, may start a lock held by another process, and picks a fault
    // for the child. The field says is a substring expected on the child's stderr.
    const struct {
        const char* what;
        std::function<void()> write;
        std::string held_by_other;  // a transaction another program holds open
        Fault fault;
        std::string says;
    } cases[] = {
        { "cannot be opened", [&] { std::filesystem::create_directories(database()); }, {}, Fault::none,
            "Could not open the database " + database().string() + ": unable to open database file; it is left untouched" },
        { "in use, rollback journal", [&] { write_old_database(); }, "BEGIN EXCLUSIVE; " + hold, Fault::none, in_use },
        { "in use, write-ahead log", [&] { write_current_database(); }, "BEGIN IMMEDIATE; " + hold, Fault::none, in_use },
        { "full, an old database to upgrade", [&] { write_old_database(); }, {}, Fault::disk_full, full },
        { "full, a table to create", [&] { write_current_database("DROP TABLE planning_stats; VACUUM;"); }, {}, Fault::disk_full, full },
        { "full, a new database", [] {}, {}, Fault::disk_full,
            file + " cannot be used: the disk that holds it is full; it was not created. Free some space on it and start the program again" },
        { "failing disk, write-ahead log", [&] { write_current_database(); }, {}, Fault::write_error, failing },
        { "failing disk, an old database to upgrade", [&] { write_old_database(); }, {}, Fault::write_error, failing },
        { "damaged, write-ahead log",
            [&] {
                // Forty rows of 900 characters spread the data over more than five 4096-byte
                // pages, so the offset written below falls inside the file.
                write_current_database("CREATE TABLE notes (text TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                                       " INSERT INTO notes SELECT printf('%.*c', 900, 'x') FROM n;");
                std::fstream scribble(database(), std::ios::binary | std::ios::in | std::ios::out);
                // Writes 64 bytes of 0xff at offset 5*4096 = 20480, which is the start of page six
                // with 4096-byte pages. Page one stays intact, so the file still opens as a
                // database.
                scribble.seekp(5 * 4096);
                scribble.write(std::string(64, '\xff').data(), 64);
            },
            {}, Fault::none, "; it is left untouched. See the README for how to recover it" },
    };
    for (const auto& c : cases) {
        // Every case starts from an empty folder. The empty write lambda leaves no database at
        // all.
        std::filesystem::remove_all(database().parent_path());
        c.write();
        // Held in an optional so the holder is destroyed at the end of each pass. That releases
        // its lock before the next case removes the folder.
        std::optional<OtherProgram> other;
        if (!c.held_by_other.empty()) {
            other.emplace(database(), c.held_by_other);
            // Without the lock, the in-use cases would launch normally, so the test stops here.
            ASSERT_TRUE(other->holds()) << c.what;
        }
        // Taken while the other process holds its transaction, so any -wal or -journal file it
        // made is part of the baseline.
        const auto before = files();

        // The launch runs as the program does: it exits, closing what is still open.
        auto launch = [&] {
            // The extension and the file-size limit are set inside the child only, so the parent
            // keeps writing files normally.
            if (c.fault == Fault::disk_full)
                sqlite3_auto_extension(reinterpret_cast<void (*)()>(no_more_pages));
            if (c.fault == Fault::write_error) {
                // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With
                // the signal ignored, the write fails instead (EFBIG), and SQLite reports that as
                // an I/O error.
                std::signal(SIGXFSZ, SIG_IGN);
                // Any write that would take a file past 16 KiB now fails.
                const rlimit limit { 16 * 1024, 16 * 1024 };
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const bool launched = AppDelegate(&defaults_).launch();
            Globals::reset();
            // std::exit runs exit handlers and static destructors, unlike std::_Exit. The only
            // passing code is 1, so a launch that succeeds fails the case.
            std::exit(launched ? 0 : 1);
        };
        // HasSubstr matches the child's stderr, where the logged sentence is expected.
        EXPECT_EXIT(launch(), ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.says)) << c.what;
        // Compared after the child has exited, so any -wal or -shm file its connection left behind
        // shows up here.
        EXPECT_EQ(files(), before) << c.what;
    }
}

// Where SQLite could not keep the files as they were, the log says which changed, and
// that they belong together.
TEST_F(AppDelegateTest, WhatARefusedStartLeftIsToldFromTheFiles)
{
    using qw::app::DatabaseFiles;
    using qw::app::DatabaseSetup;
    std::filesystem::create_directories(database().parent_path());
    // Replaces the file with size bytes of 'x'. The empty suffix writes the database itself.
    auto write = [&](const char* suffix, std::size_t size) { std::ofstream(database().string() + suffix) << std::string(size, 'x'); };
    // A DatabaseFiles is taken before a change and a fresh one after. afterwards() turns their
    // difference into the end of the refusal sentence.
    const DatabaseFiles nothing(database());
    // No file before or after gives "it was not created".
    EXPECT_EQ(DatabaseSetup::afterwards(nothing, DatabaseFiles(database())), "it was not created");
    write("", 4096);
    const DatabaseFiles alone(database());
    // An unchanged database with nothing new beside it gives "it is left untouched".
    EXPECT_EQ(DatabaseSetup::afterwards(alone, DatabaseFiles(database())), "it is left untouched");
    write("-wal", 0);
    write("-shm", 3);
    // A new -wal file, even an empty one, and a new -shm file are named in suffix order, followed
    // by the advice to keep the files together.
    EXPECT_EQ(DatabaseSetup::afterwards(alone, DatabaseFiles(database())),
        "SQLite changed quindle_way.db-wal and quindle_way.db-shm on the way: keep the database and its -wal, -shm and"
        " -journal files together, they belong to each other");
    const DatabaseFiles with_log(database());
    // From the with_log snapshot: the database and -wal change size, -shm is removed and -journal
    // is added. All four are named, so a removed file counts as changed.
    write("", 8192);
    write("-wal", 4152);
    std::filesystem::remove(database().string() + "-shm");
    write("-journal", 512);
    // Only the start of the sentence is compared, as a prefix test.
    EXPECT_EQ(DatabaseSetup::afterwards(with_log, DatabaseFiles(database())).rfind(
                  "SQLite changed quindle_way.db, quindle_way.db-wal, quindle_way.db-shm and quindle_way.db-journal on the way", 0),
        0u);
}

TEST_F(AppDelegateTest, ADamagedDatabaseStopsTheLaunchAndStaysAsItWas)
{
    write_old_database();
    {
        qw::model::Database db(database());
        // A notes table filled with 900-character rows makes the file big enough that page six is
        // not its last page.
        db.exec("CREATE TABLE notes (text TEXT);");
        for (int i = 0; i < 40; ++i)
            db.exec("INSERT INTO notes VALUES (printf('%.*c', 900, 'x'));");
    }
    // Checks that the damaged page at offset 5*4096 lies well inside the file.
    ASSERT_GT(std::filesystem::file_size(database()), 8u * 4096);
    {
        // Scribble over the header of a page in the middle of the file.
        std::fstream file(database(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(5 * 4096);
        file.write(std::string(64, '\xff').data(), 64);
    }
    const std::string before = bytes(database());

    qw::platform::LogCapture log;
    EXPECT_FALSE(AppDelegate(&defaults_).launch());
    // PrintToString prints every log entry when the expectation fails.
    EXPECT_TRUE(log.contains("The database " + database().string() + " is damaged")) << ::testing::PrintToString(log.entries());
    // Equal bytes show that the launch wrote nothing to the damaged file.
    EXPECT_EQ(bytes(database()), before);
    EXPECT_FALSE(Globals::op());
}

namespace {

// Alerts as the desktop shows them, or, without a display, to nobody.
class ShownAlerts : public qw::platform::ScriptedAlertPresenter {
public:
    explicit ShownAlerts(bool display) : display_(display) { }
    bool reachesAPerson() const override { return display_; }

private:
    bool display_;
};

} // namespace

// A start that the database refuses says why in the log and, for a person who started it
// from a launcher or at login, in a window: the same sentence, after the files were let go,
// under the title "Quindleway cannot start" with one button. Without a display the log
// says it alone.
TEST_F(AppDelegateTest, ARefusedStartShowsWhatItLoggedInAnAlertWhenThereIsADisplay)
{
    // Three refusals that come from the database rather than the disk. Each has a fragment that
    // its log sentence must contain.
    const struct {
        const char* what;
        std::function<void()> write;
        const char* says;
    } cases[] = {
        { "cannot be opened", [&] { std::filesystem::create_directories(database()); }, "Could not open the database " },
        { "a table cannot be created",
            [&] {
                std::filesystem::create_directories(database().parent_path());
                qw::model::Database(database()).exec("CREATE VIEW key_vals AS SELECT 1 AS key;");
            },
            "Could not create the table key_vals" },
        { "damaged",
            [&] {
                write_current_database("CREATE TABLE notes (text TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                                       " INSERT INTO notes SELECT printf('%.*c', 900, 'x') FROM n;");
                std::fstream scribble(database(), std::ios::binary | std::ios::in | std::ios::out);
                scribble.seekp(5 * 4096);
                scribble.write(std::string(64, '\xff').data(), 64);
            },
            "is damaged" },
    };
    // Every case runs both with and without a display. The log sentence and said() must be the
    // same either way.
    for (const bool display : { true, false }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (display ? ", with a display" : ", without a display"));
            std::filesystem::remove_all(database().parent_path());
            c.write();
            const auto before = files();
            auto presenter = std::make_shared<ShownAlerts>(display);
            // While the alert is up, the files are as they were and no longer in the program's use.
            std::optional<std::map<std::string, std::string>> files_while_shown;
            bool free_while_shown = false;
            // Runs while the alert is up. It snapshots the files and runs an exclusive transaction
            // of its own. free_while_shown is set only once that transaction has run.
            presenter->whilePresented = [&](const qw::platform::Alert&) {
                files_while_shown = files();
                // Skipped when the database path is a folder, in the cannot-be-opened case.
                if (std::filesystem::is_regular_file(database())) {
                    qw::model::Database other(database());
                    other.exec("BEGIN EXCLUSIVE; ROLLBACK;");
                }
                free_while_shown = true;
            };
            // setPresenter returns the presenter it replaces. Putting it back after the launch
            // keeps later tests on their own presenter.
            auto previous = qw::platform::Alert::setPresenter(presenter);
            qw::platform::LogCapture log;
            auto delegate = std::make_shared<AppDelegate>(&defaults_);
            qw::platform::Application application;
            application.setDelegate(delegate);
            application.finishLaunching();
            qw::platform::Alert::setPresenter(previous);

            EXPECT_TRUE(delegate->launchFailed());
            ASSERT_FALSE(log.entries().empty());
            // The last log entry is taken as the refusal sentence. said() must hold exactly this
            // one sentence.
            const std::string sentence = log.entries().back();
            EXPECT_NE(sentence.find(c.says), std::string::npos) << sentence;
            EXPECT_EQ(delegate->said(), std::vector<std::string> { sentence });
            if (!display) {
                EXPECT_TRUE(presenter->shown().empty());
                // Without a display nothing is shown, so the alert checks below do not apply.
                continue;
            }
            ASSERT_EQ(presenter->shown().size(), 1u);
            const auto& shown = presenter->shown().front();
            EXPECT_EQ(shown.messageText, "Quindleway cannot start");
            EXPECT_EQ(shown.informativeText, sentence);
            EXPECT_EQ(shown.buttonTitles, std::vector<std::string> { "OK" });
            // Files seen while the alert was up match the baseline, so the alert came after the
            // launch let the files go.
            EXPECT_EQ(files_while_shown, before);
            EXPECT_TRUE(free_while_shown);
            EXPECT_EQ(files(), before);
        }
    }

    // A start that goes through shows nothing.
    std::filesystem::remove_all(database().parent_path());
    // A launch that succeeds from an empty folder, with a display, must show no alert.
    auto presenter = std::make_shared<ShownAlerts>(true);
    auto previous = qw::platform::Alert::setPresenter(presenter);
    auto delegate = std::make_shared<AppDelegate>(&defaults_);
    qw::platform::Application application;
    application.setDelegate(delegate);
    application.finishLaunching();
    qw::platform::Alert::setPresenter(previous);
    EXPECT_FALSE(delegate->launchFailed());
    EXPECT_TRUE(presenter->shown().empty());
}

// Only SQLite's damage reports get the recovery advice: a file that another program holds,
// or that sits on a full or failing disk, is named as such.
TEST_F(AppDelegateTest, ADatabaseThatCannotBeCheckedIsNotCalledDamaged)
{
    // A made-up path. Only sentences are built here, and no file is touched.
    const std::filesystem::path file = "/data/quindle_way.db";
    const struct {
        int code;
        const char* says;
    } cases[] = {
        { SQLITE_CORRUPT, "The database /data/quindle_way.db is damaged (malformed); it is left untouched. See the README for how to recover it" },
        { SQLITE_NOTADB, "The database /data/quindle_way.db is damaged (malformed); it is left untouched. See the README" },
        { SQLITE_BUSY, "The database /data/quindle_way.db is in use by another program, which kept it locked for 3 seconds; it is left untouched" },
        { SQLITE_LOCKED, "is in use by another program" },
        { SQLITE_FULL, "The database /data/quindle_way.db cannot be used: the disk that holds it is full; it is left untouched" },
        { SQLITE_IOERR, "cannot be used: the disk reported an input/output error (malformed); it is left untouched" },
        { SQLITE_CANTOPEN, "The database /data/quindle_way.db cannot be used (malformed); it is left untouched" },
    };
    for (const auto& c : cases) {
        using qw::app::DatabaseSetup;
        // Each SQLite code goes into a DatabaseError with the same text "malformed", so only the
        // code changes the wording. said() adds the ending passed here.
        const std::string said = DatabaseSetup::said(
            DatabaseSetup::unusable(file, qw::model::DatabaseError("PRAGMA quick_check: malformed", c.code, "malformed")),
            "it is left untouched");
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The README advice appears exactly for SQLITE_CORRUPT and SQLITE_NOTADB.
        EXPECT_EQ(said.find("README") != std::string::npos, c.code == SQLITE_CORRUPT || c.code == SQLITE_NOTADB) << said;
    }

    // Another program's write transaction on a file in rollback-journal mode: start-up
    // waits a little, then stops and says so, and the file stays as it was.
    write_old_database();
    // Another connection in this same process is enough: the launch's own connection still has to
    // wait for the exclusive lock and give up.
    qw::model::Database other(database());
    other.exec("BEGIN EXCLUSIVE; INSERT INTO tasks (task, day, status) VALUES ('held', '2024-01-04', 'not-done');");
    // Taken while the other transaction is open and compared after its ROLLBACK, so the launch
    // wrote nothing in between.
    const std::string before = bytes(database());
    qw::platform::LogCapture log;
    EXPECT_FALSE(AppDelegate(&defaults_).launch());
    EXPECT_TRUE(log.contains("The database " + database().string() + " is in use by another program")) << ::testing::PrintToString(log.entries());
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_FALSE(Globals::op());
    other.exec("ROLLBACK;");
    EXPECT_EQ(bytes(database()), before);
}

TEST_F(AppDelegateTest, TheLaunchShowsTheOverlayAndTheDelegateFollowsFocusAndScreens)
{
    // A fresh shared Application keeps state from earlier tests out. It is reset again at the end
    // of this test.
    qw::platform::Application::resetShared();
    auto& application = qw::platform::Application::shared();
    auto delegate = std::make_shared<AppDelegate>(&defaults_);
    // The launch starts the server, checked below with is_running(), on the port chosen here by
    // free_port.
    delegate->setServerPort(local_http::free_port());
    application.setDelegate(delegate);
    application.finishLaunching();
    ASSERT_FALSE(delegate->launchFailed());
    // applicationWillFinishLaunching: set up the updater first.
    EXPECT_TRUE(qw::platform::SoftwareUpdater::shared().automaticallyChecksForUpdates());
    // 3600 is the check interval the launch gives the shared updater.
    EXPECT_EQ(qw::platform::SoftwareUpdater::shared().updateCheckInterval(), 3600);

    auto controller = delegate->windowController();
    ASSERT_TRUE(controller);
    // The controllers are shared through Globals, and the window controller points to the same
    // menu bar controller as the delegate.
    EXPECT_EQ(Globals::window_controller(), controller);
    EXPECT_EQ(Globals::menu_bar(), delegate->menuBarController());
    EXPECT_EQ(controller->menuBarController(), delegate->menuBarController());
    EXPECT_TRUE(controller->activated());
    // The toggle item offers to hide the window, matching the activated controller.
    EXPECT_EQ(delegate->menuBarController()->toggleItem()->title(), "Hide Quindleway");
    EXPECT_TRUE(delegate->server()->is_running());

    // One screen whose full frame (1024x768) differs from its visible frame (1024x740). After the
    // change, the window takes the full frame, not the visible one.
    qw::platform::Screen::setScreens({ { { 0, 0, 1024, 768 }, { 0, 0, 1024, 740 } } });
    application.screenParametersChanged();
    EXPECT_EQ(controller->window()->frame(), (qw::platform::Rect { 0, 0, 1024, 768 }));
    // Clears the screen list so later tests do not see this screen.
    qw::platform::Screen::setScreens({});

    application.deactivate();
    EXPECT_FALSE(controller->activated()) << "another program took the focus";
    // A second deactivate checks that losing focus again keeps the controller inactive.
    application.deactivate();
    EXPECT_FALSE(controller->activated());
    // Drops the test's reference to the delegate before the shared Application is reset.
    delegate.reset();
    qw::platform::Application::resetShared();
}

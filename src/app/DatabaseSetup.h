#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace qw::model {
class Database;
class DatabaseError;
}

namespace qw::app {

// The checks and settings that make the program's database file fit for use, run at
// start-up in this order before anything else writes to it: checkWritable (before the
// file is even opened), checkIntegrity, then useWriteAheadLog. A check that fails logs
// which file is at fault and why, and answers false: the program must not run on it.
class DatabaseSetup {
public:
    // How long start-up waits for another program that holds the file locked. Once the
    // overlay shows, the main thread's connection waits at most `busy_timeout`: a save
    // that meets a lock then fails at once and says so, instead of freezing the screen.
    static constexpr std::chrono::milliseconds startup_busy_timeout { 3000 };
    static constexpr std::chrono::milliseconds busy_timeout { 250 };

    // The database, each of its -wal, -shm and -journal files that exists, and its folder
    // can be written. A read-only file would make every save fail; opening it in
    // write-ahead-log mode would also leave a read-only -shm file that keeps failing the
    // next starts after the database is made writable again.
    static bool checkWritable(const std::filesystem::path& database);
    // SQLite's quick check finds the file sound. It only reads: a damaged file is left as
    // it was, to be recovered (the README says how). A check that cannot run, because
    // another program holds the file or the disk is full or failing, says that instead.
    static bool checkIntegrity(model::Database& db);
    // The log's sentence for a database that start-up cannot use: damaged (with the
    // recovery advice) only for SQLite's damage reports; in use by another program, on a
    // full disk or a failing one as such.
    static std::string unusable(const std::filesystem::path& database, const model::DatabaseError& failure);
    // Whether the failure lies with the file's surroundings or state (locked, disk full or
    // failing, damaged) rather than with the statement: `unusable` then names it.
    static bool outsideTheStatement(const model::DatabaseError& failure);
    // Write-ahead logging, so that the endpoint's reads never hold up a save on the main
    // thread nor a save their reads, and `synchronous=NORMAL` on this connection: with the
    // log a commit need not wait for the disk, and a crash of the system (not of the
    // program) may lose the last commits, never the file. Logged when it cannot be set;
    // the program then runs as before.
    static void useWriteAheadLog(model::Database& db);
};

} // namespace qw::app

#pragma once

#include <filesystem>

namespace qw::model {
class Database;
}

namespace qw::app {

// The checks and settings that make the program's database file fit for use, run at
// start-up in this order before anything else writes to it: checkWritable (before the
// file is even opened), checkIntegrity, then useWriteAheadLog. A check that fails logs
// which file is at fault and why, and answers false: the program must not run on it.
class DatabaseSetup {
public:
    // The database, each of its -wal, -shm and -journal files that exists, and its folder
    // can be written. A read-only file would make every save fail; opening it in
    // write-ahead-log mode would also leave a read-only -shm file that keeps failing the
    // next starts after the database is made writable again.
    static bool checkWritable(const std::filesystem::path& database);
    // SQLite's quick check finds the file sound. It only reads: a damaged file is left as
    // it was, to be recovered (the README says how).
    static bool checkIntegrity(model::Database& db);
    // Write-ahead logging, so that the endpoint's reads never hold up a save on the main
    // thread nor a save their reads, and `synchronous=NORMAL` on this connection: with the
    // log a commit need not wait for the disk, and a crash of the system (not of the
    // program) may lose the last commits, never the file. Logged when it cannot be set;
    // the program then runs as before.
    static void useWriteAheadLog(model::Database& db);
};

} // namespace qw::app

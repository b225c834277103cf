#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DatabaseFiles.h"

namespace qw::model {
class Database;
class DatabaseError;
class DBHAdapter;
}

namespace qw::app {

// The checks that make the program's database file fit for use at start-up, and the way
// start-up lets go of it when it cannot use it. The order: checkWritable (before the file
// is even opened), then, on the adapter's connection, checkIntegrity, the table checks in
// one transaction, and only once they are committed useWriteAheadLog. A start-up that
// stops before that commit has written nothing: giveUp closes the connection, removes
// what SQLite left beside the file that was not there before, and logs why it stopped
// and, measured on the files, what became of them.
class DatabaseSetup {
public:
    // How long start-up waits for another program that holds the file locked. Once the
    // overlay shows, the main thread's connection waits at most `busy_timeout`: a save
    // that meets a lock then fails at once and says so, instead of freezing the screen.
    static constexpr std::chrono::milliseconds startup_busy_timeout { 3000 };
    static constexpr std::chrono::milliseconds busy_timeout { 250 };

    // Why start-up cannot use the database: what is wrong ("The database … is damaged
    // (…)"), and what the user can do about it, if anything.
    struct Refusal {
        std::string what;
        std::string advice;
    };

    // What cannot be written of the database, each of its -wal, -shm and -journal files
    // that exists, and its folder: one sentence for each, none when all can. A read-only
    // file would make every save fail; opening it in write-ahead-log mode would also leave
    // a read-only -shm file that keeps failing the next starts after the database is made
    // writable again.
    static std::vector<std::string> unwritable(const std::filesystem::path& database);

    // Notes the database's files as they are, before the adapter opens it.
    explicit DatabaseSetup(model::DBHAdapter& adapter);

    model::DBHAdapter& adapter() const { return adapter_; }
    // SQLite's quick check finds the file sound. It only reads: a damaged file is left as
    // it was, to be recovered (the README says how). A check that cannot run, because
    // another program holds the file or the disk is full or failing, says that instead.
    // False, with the refusal noted, when the database cannot be used.
    bool checkIntegrity();
    // Notes why start-up cannot go on; giveUp says it.
    void refuse(Refusal refusal) { refusal_ = std::move(refusal); }
    // Ends a start-up that was refused: lets go of the database and answers the sentence
    // for the log: the refusal with what became of the files ("it is left untouched" when
    // none of them changed).
    std::string giveUp();

    // The refusal for a database that start-up cannot use: damaged (with the recovery
    // advice) only for SQLite's damage reports; in use by another program, on a full disk
    // or a failing one as such.
    static Refusal unusable(const std::filesystem::path& database, const model::DatabaseError& failure);
    // Whether the failure lies with the file's surroundings or state (locked, disk full or
    // failing, damaged) rather than with the statement: `unusable` then names it.
    static bool outsideTheStatement(const model::DatabaseError& failure);
    // What a refused start-up left of the database, told from its files before and after:
    // untouched, not created, or the files that changed, which then belong together.
    static std::string afterwards(const DatabaseFiles& before, const DatabaseFiles& after);
    // The log's line for a refusal: what is wrong, what became of the files, the advice.
    static std::string said(const Refusal& refusal, const std::string& afterwards);

    // Write-ahead logging, so that the endpoint's reads never hold up a save on the main
    // thread nor a save their reads, and `synchronous=NORMAL` on this connection: with the
    // log a commit need not wait for the disk, and a crash of the system (not of the
    // program) may lose the last commits, never the file. Logged when it cannot be set;
    // the program then runs as before.
    static void useWriteAheadLog(model::Database& db);

private:
    // Closes the adapter's connection and removes what SQLite made and could not remove.
    void letGo();
    void removeWhatSQLiteLeft();

    model::DBHAdapter& adapter_;
    DatabaseFiles before_;
    Refusal refusal_;
};

} // namespace qw::app

#pragma once

namespace qw::model {

class Database;

// An exclusive transaction on a connection: begun by the constructor, ended by `commit`
// or `rollback`, and rolled back by the destructor when neither ran. While it is open no
// other connection can read or write the file.
class Transaction {
public:
    // Sends "begin exclusive transaction"; DatabaseBusyError when the file stayed locked
    // for the busy timeout, DatabaseError for any other failure.
    explicit Transaction(Database& db);
    // Rolls back when still open; never throws.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Sends "commit transaction". When the commit fails, the transaction is rolled back
    // and the failure raised (DatabaseBusyError for a locked file).
    void commit();
    // Sends "rollback transaction" once; true when it was sent and succeeded.
    bool rollback() noexcept;

    bool open() const { return open_; }

private:
    Database& db_;
    bool open_ = false;
};

} // namespace qw::model

#pragma once

#include <functional>

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class Record;

// In-memory savepoints of a record's attribute values (ModelLayer::Model::Transactions):
// `transaction` keeps a copy of the record while its work runs, and `rollback` inside it
// puts the record's column values (all but has_many and belongs_to columns) back to that
// copy through their writers. Nothing is stored or locked. Work that ends by an error
// leaves its savepoint on the stack, so that a handler can still roll back.
class AttributeSavepoints {
public:
    // Includes ModelLayer::Model::Transactions, which needs no set-up of its own: including
    // it by name does the same.
    static void include_into(runtime::Class& record_class);

    // Answers the savepoint taken for the work. ArgumentError "transaction must have a
    // block" without work.
    static runtime::Value transaction(Record& record, const std::function<void()>& work);
    // Restores the newest savepoint; without one logs "No savepoint, so rollback not
    // performed." and changes nothing.
    static void rollback(Record& record);
    static runtime::Value columns_without_relations(const Record& record);
    static void register_module();
};

} // namespace qw::model

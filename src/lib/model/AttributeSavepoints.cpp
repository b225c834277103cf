/*
 * Implements ModelLayer::Model::Transactions. Each record keeps a stack of snapshots in its
 * @savepoints instance variable. `transaction` pushes a snapshot, runs the work and pops it, so
 * nested transactions stack and `rollback` restores the innermost one. `rollback` copies column
 * values from the top snapshot back through the record's writers and leaves the stack as it is.
 */
#include "lib/model/AttributeSavepoints.h"

#include "lib/model/Registration.h"
#include "lib/model/Column.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "platform/foundation/Log.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

const Symbol savepoints_variable("@savepoints");

Value stack_of(Record& record)
{
    // Any value that is not a list is replaced by a fresh empty list, so the first transaction
    // creates the stack.
    if (!record.instanceVariable(savepoints_variable).isList())
        record.setInstanceVariable(savepoints_variable, Value::list());
    return record.instanceVariable(savepoints_variable);
}

}

void AttributeSavepoints::include_into(runtime::Class& record_class)
{
    registerLibrary();
    record_class.include(runtime::Runtime::instance().moduleNamed("ModelLayer::Model::Transactions"));
}

Value AttributeSavepoints::transaction(Record& record, const std::function<void()>& work)
{
    if (!work)
        throw runtime::ArgumentError("transaction must have a block");
    // The snapshot is taken before the work runs, so it holds the values from before any change
    // the work makes.
    Value savepoint(std::shared_ptr<runtime::Object>(record.snapshot()));
    stack_of(record).asList().push(savepoint);
    work();
    // The stack is read again and checked for emptiness because the work may have rolled back or
    // changed it. When the work throws, this pop is never reached.
    auto& items = stack_of(record).asList().items();
    if (!items.empty())
        items.pop_back();
    return savepoint;
}

// Only has_many and belongs_to columns are skipped; has_one and every other kind are restored.
Value AttributeSavepoints::columns_without_relations(const Record& record)
{
    Value names = Value::list();
    for (const auto& column : record.model().column_list()) {
        if (!column->is("has_many") && !column->is("belongs_to"))
            names.asList().push(Value(column->name()));
    }
    return names;
}

void AttributeSavepoints::rollback(Record& record)
{
    // Read without stack_of, so a rollback outside any transaction never creates the stack.
    const Value& stack = record.instanceVariable(savepoints_variable);
    if (!stack.isList() || stack.asList().empty()) {
        platform::Log::write("No savepoint, so rollback not performed.");
        return;
    }
    // The snapshot stays on the stack, so rollback can be repeated inside the same transaction.
    Value savepoint = stack.asList().items().back();
    const Value names = columns_without_relations(record);
    for (const Value& name : names.asList()) {
        Symbol column = name.asSymbol();
        // Each value goes through the `name=` writer, so whatever the writer does (casting, dirty
        // marking) applies to the restore.
        record.self().send(Symbol(column.name() + "="), { savepoint.send(column) });
    }
}

void AttributeSavepoints::register_module()
{
    auto& transactions = runtime::Runtime::instance().defineModule("ModelLayer::Model::Transactions");
    transactions.define("transaction", [](const Call& call) {
        Value block = call.block;
        std::function<void()> work;
        // Without a block the function stays empty and transaction raises its ArgumentError; the
        // block is captured by reference and only used during this call.
        if (!block.isNil())
            work = [&block] { block.call(); };
        return transaction(call.selfAs<Record>(), work);
    });
    // restore_attributes is the same operation as rollback under a second name.
    for (const char* name : { "rollback", "restore_attributes" }) {
        transactions.define(name, [](const Call& call) {
            rollback(call.selfAs<Record>());
            return Value();
        });
    }
    transactions.define("columns_without_relations", [](const Call& call) {
        return columns_without_relations(call.selfAs<Record>());
    });
    transactions.define("duplicate", [](const Call& call) {
        // A snapshot like a savepoint, but it is not pushed on the stack.
        return Value(std::shared_ptr<runtime::Object>(call.selfAs<Record>().snapshot()));
    });
}

} // namespace qw::model

/*
 * Keeps an adapter's options and logger and decides where the log line of each statement goes. Two
 * switches are consulted in a fixed order: a false `log_<kind>` silences everything, a logger
 * takes the line next, and otherwise the process log gets it unless `ns_log` is false.
 */
#include "lib/model/BaseDBAdapter.h"

#include "lib/model/Store.h"
#include "platform/foundation/Log.h"
#include "runtime/Dictionary.h"

namespace qw::model {

using runtime::Value;

BaseDBAdapter::BaseDBAdapter(Value options)
    : options_(options.isDictionary() ? std::move(options) : Value::dictionary())
{
    // Erasing the logger means options() never contains it.
    if (auto logger = options_.asDictionary().erase(Value::symbol("logger")))
        logger_ = *logger;
}

void BaseDBAdapter::register_with_store()
{
    Store::config(shared_from_this());
}

bool BaseDBAdapter::logs(runtime::Symbol kind) const
{
    const auto& options = options_.asDictionary();
    const Value* kind_switch = options.find(Value::symbol("log_" + kind.name()));
    // Example: {log_query: false, logger: L} gives false for :query even though a logger exists.
    if (kind_switch && kind_switch->isFalse())
        return false;
    if (logger_.truthy())
        return true;
    const Value* ns_log = options.find(Value::symbol("ns_log"));
    return !(ns_log && ns_log->isFalse());
}

Value BaseDBAdapter::log(const std::string& sql, runtime::Symbol kind, const Value& result) const
{
    const auto& options = options_.asDictionary();
    const Value* kind_switch = options.find(Value::symbol("log_" + kind.name()));
    if (kind_switch && kind_switch->isFalse())
        return Value();
    if (logger_.truthy())
        return logger_.call({ Value(sql), Value(result.toText()) });
    const Value* ns_log = options.find(Value::symbol("ns_log"));
    if (!(ns_log && ns_log->isFalse()))
        platform::Log::write("ExecSQL: " + sql + "\nExecSQLResult: " + result.toText());
    return Value();
}

} // namespace qw::model

#pragma once

#include <memory>
#include <string>

#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::model {

// The base of every database adapter: its options and optional logger, and the log line
// of each executed statement. An adapter is made through a `create` of its class, which
// registers it with the Store.
class BaseDBAdapter : public std::enable_shared_from_this<BaseDBAdapter> {
public:
    virtual ~BaseDBAdapter() = default;
    BaseDBAdapter(const BaseDBAdapter&) = delete;
    BaseDBAdapter& operator=(const BaseDBAdapter&) = delete;

    // The options, a dictionary with symbol keys (`ns_log`, `log_<kind>`, `reset`, ...).
    const runtime::Value& options() const { return options_; }
    const runtime::Value& logger() const { return logger_; }

    // The log line of a statement: nothing when the option log_<kind> is false; else the
    // logger called with the text and the result's text, or, unless `ns_log` is false,
    // "ExecSQL: TEXT\nExecSQLResult: RESULT" written to the process log as it stands.
    runtime::Value log(const std::string& sql, runtime::Symbol kind, const runtime::Value& result) const;
    // Whether `log` writes or hands on anything for statements of that kind.
    bool logs(runtime::Symbol kind) const;

protected:
    // Takes `logger` out of the caller's options dictionary and keeps the rest (the same
    // dictionary). Nil options are an empty dictionary.
    explicit BaseDBAdapter(runtime::Value options);
    // Makes this adapter the process-wide one (Store::config).
    void register_with_store();

private:
    runtime::Value options_;
    runtime::Value logger_;
};

} // namespace qw::model

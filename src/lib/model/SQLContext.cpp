/*
 * Runs a statement through its adapter and writes its log line; rows logs only when the adapter
 * logs this kind of statement, while execute always logs.
 */
#include "lib/model/SQLContext.h"

#include "lib/model/SQLDBAdapter.h"

namespace qw::model {

std::optional<std::vector<Row>> SQLContext::rows() const
{
    auto rows = adapter_->select_rows(*this);
    if (adapter_->logs(type_))
        adapter_->log(sql_, type_, SQLDBAdapter::rows_value(rows));
    return rows;
}

runtime::Value SQLContext::execute() const
{
    runtime::Value result = adapter_->execute_sql(*this);
    adapter_->log(sql_, type_, result);
    return result;
}

} // namespace qw::model

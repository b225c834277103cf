#include "lib/model/SQLContext.h"

#include "lib/model/SQLDBAdapter.h"

namespace qw::model {

runtime::Value SQLContext::execute() const
{
    runtime::Value result = adapter_->execute_sql(*this);
    adapter_->log(sql_, type_, result);
    return result;
}

} // namespace qw::model

#pragma once

#include <memory>

#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::web::client {

class Query;

// The running transfer of a query as the query's `connection` shows it (by name
// NSURLConnection): it answers `cancel`, which cancels the query.
class Connection : public runtime::Object {
public:
    Connection(runtime::Class& cls, std::weak_ptr<Query> query) : Object(cls), query_(std::move(query)) { }
    static runtime::Class& classObject();

    // True when it stopped the request, nil when the request was done.
    runtime::Value cancel();

private:
    std::weak_ptr<Query> query_;
};

} // namespace qw::web::client

/*
 * Defines NSURLConnection under NSObject once, and cancels through a weak pointer, so a connection
 * never keeps its query alive and answers nil once the query is gone.
 */
#include "lib/web/client/Connection.h"

#include "lib/web/client/Query.h"
#include "runtime/Runtime.h"

namespace qw::web::client {

runtime::Class& Connection::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        return rt.defineClass("NSURLConnection", &rt.classNamed("NSObject"));
    }();
    return cls;
}

runtime::Value Connection::cancel()
{
    auto query = query_.lock();
    return query ? query->cancel() : runtime::Value();
}

} // namespace qw::web::client

/*
 * Builds the Cushion::HTTP module and turns one verb call into a new Query.
 */
#include "lib/web/client/Http.h"

#include "lib/web/client/Query.h"
#include "runtime/Dictionary.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

namespace qw::web::client {

using runtime::Value;

runtime::Module& Http::moduleObject()
{
    static runtime::Module& module = [] () -> runtime::Module& {
        auto& rt = runtime::Runtime::instance();
        // Cushion is defined first so that the nested name Cushion::HTTP has a parent module.
        rt.defineModule("Cushion");
        return rt.defineModule("Cushion::HTTP");
    }();
    return module;
}

std::shared_ptr<Query> Http::request(std::string_view verb, std::string_view url, Value options, const Value& block)
{
    if (options.isNil())
        options = Value::dictionary();
    // The block is stored only when options is a dictionary; any other options value goes on
    // unchanged and the block is dropped.
    if (!block.isNil() && options.isDictionary())
        options.asDictionary().set(Value::symbol("action"), block);
    return Query::create(url, Value::symbol(verb), std::move(options));
}

} // namespace qw::web::client

/*
 * Defines the class once, on first use, under StandardError with the script name InvalidURLError.
 */
#include "lib/web/client/InvalidUrlError.h"

#include "runtime/Runtime.h"

namespace qw::web::client {

runtime::Class& InvalidUrlError::classObject()
{
    static runtime::Class& cls = runtime::Runtime::instance().defineClass("InvalidURLError", &StandardError::classObject());
    return cls;
}

} // namespace qw::web::client

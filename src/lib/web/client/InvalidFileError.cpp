/*
 * Defines InvalidFileError under StandardError once, on first use, through a function-local
 * static.
 */
#include "lib/web/client/InvalidFileError.h"

#include "runtime/Runtime.h"

namespace qw::web::client {

runtime::Class& InvalidFileError::classObject()
{
    static runtime::Class& cls = runtime::Runtime::instance().defineClass("InvalidFileError", &StandardError::classObject());
    return cls;
}

} // namespace qw::web::client

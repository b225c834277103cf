/*
 * Registers the conveniences library, then the server and client classes, once per process through
 * call_once.
 */
#include "lib/web/Registration.h"

#include <mutex>

#include "lib/conveniences/Registration.h"
#include "lib/web/ServerClasses.h"
#include "lib/web/client/ClientClasses.h"

namespace qw::web {

void registerLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        conveniences::registerLibrary();
        registerServerClasses();
        client::registerClientClasses();
    });
}

} // namespace qw::web

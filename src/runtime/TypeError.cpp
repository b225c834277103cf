/*
 * Looks up the runtime's TypeError class once and caches it.
 */
#include "runtime/TypeError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& TypeError::classObject()
{
    static Class& c = Runtime::instance().classNamed("TypeError");
    return c;
}

}

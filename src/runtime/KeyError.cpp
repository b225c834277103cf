/*
 * Looks up the runtime's KeyError class once and caches the reference.
 */
#include "runtime/KeyError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& KeyError::classObject()
{
    static Class& c = Runtime::instance().classNamed("KeyError");
    return c;
}

}

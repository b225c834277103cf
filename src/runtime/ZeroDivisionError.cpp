/*
 * Looks up the runtime's ZeroDivisionError class once, then reuses it.
 */
#include "runtime/ZeroDivisionError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& ZeroDivisionError::classObject()
{
    static Class& c = Runtime::instance().classNamed("ZeroDivisionError");
    return c;
}

}

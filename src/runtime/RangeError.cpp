/*
 * Finds the runtime's RangeError class on first use and keeps it.
 */
#include "runtime/RangeError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& RangeError::classObject()
{
    static Class& c = Runtime::instance().classNamed("RangeError");
    return c;
}

}

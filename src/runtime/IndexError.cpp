/*
 * Looks up the IndexError class object once and keeps it for later calls.
 */
#include "runtime/IndexError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& IndexError::classObject()
{
    static Class& c = Runtime::instance().classNamed("IndexError");
    return c;
}

}

/*
 * Resolves the RuntimeError class object by name once, then reuses it.
 */
#include "runtime/RuntimeError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& RuntimeError::classObject()
{
    static Class& c = Runtime::instance().classNamed("RuntimeError");
    return c;
}

}

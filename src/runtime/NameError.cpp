/*
 * Resolves the runtime's NameError class by name on first use, then reuses it.
 */
#include "runtime/NameError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& NameError::classObject()
{
    static Class& c = Runtime::instance().classNamed("NameError");
    return c;
}

}

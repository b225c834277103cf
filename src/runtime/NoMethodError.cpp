/*
 * Resolves the runtime's NoMethodError class by name on first use, then reuses it.
 */
#include "runtime/NoMethodError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& NoMethodError::classObject()
{
    static Class& c = Runtime::instance().classNamed("NoMethodError");
    return c;
}

}

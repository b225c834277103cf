/*
 * Resolves the SystemStackError class object by name once, then reuses it.
 */
#include "runtime/SystemStackError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& SystemStackError::classObject()
{
    static Class& c = Runtime::instance().classNamed("SystemStackError");
    return c;
}

}

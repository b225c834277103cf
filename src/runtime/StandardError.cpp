/*
 * Resolves the StandardError class object by name once, then reuses it.
 */
#include "runtime/StandardError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& StandardError::classObject()
{
    static Class& c = Runtime::instance().classNamed("StandardError");
    return c;
}

}

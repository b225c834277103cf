#include "runtime/ArgumentError.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

Class& ArgumentError::classObject()
{
    // Finds the runtime's ArgumentError class on first use and keeps it.
    static Class& c = Runtime::instance().classNamed("ArgumentError");
    return c;
}

}

/*
 * Implements the class checks behind `rescue` by class and looks up the Exception class object in
 * the runtime.
 */
#include "runtime/Exception.h"

#include "runtime/Runtime.h"

namespace qw::runtime {

bool Exception::isA(const Class& c) const { return class_->isSubclassOf(c); }

bool Exception::isA(std::string_view qualifiedClassName) const
{
    // False when the name resolves to nothing or to a constant that is not a module or class.
    auto c = Runtime::instance().constant(qualifiedClassName);
    auto* module = c ? dynamic_cast<Module*>(c->objectPointer().get()) : nullptr;
    return module && class_->isSubclassOf(*module);
}

void Exception::raise(Class& errorClass, std::string message) { Runtime::instance().raise(errorClass, std::move(message)); }

Class& Exception::classObject()
{
    // Looked up on the first call only and kept for every later call.
    static Class& c = Runtime::instance().classNamed("Exception");
    return c;
}

}

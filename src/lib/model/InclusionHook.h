#pragma once

namespace qw::runtime {
class Class;
class Module;
}

namespace qw::model {

// Makes including the module into a class, by name or through Module::include, run the
// typed inclusion function with that class (the module's `included` hook), so that both
// ways give the class the same operations. Including it into a module only adds it to
// that module's chain.
void run_on_include(runtime::Module& module, void (*include_into)(runtime::Class&));

} // namespace qw::model

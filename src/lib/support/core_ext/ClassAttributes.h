#pragma once

#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Class;
using runtime::Dictionary;
using runtime::Module;
using runtime::Value;

// Inheritable class attributes. Each class keeps its value in its own slot: the
// class-level reader answers the nearest slot up the superclasses (nil before any), the
// writer fills the slot of the class it is called on, and a declaration writes nil to the
// declaring class. Instances read their own "@name" when they have it, else their class's
// value; on one object's singleton class, an assignment makes that object read it.
// Options (each on unless falsy): instance_accessor, instance_reader, instance_writer.
void class_attribute(Class& c, const std::vector<std::string>& names, const Dictionary& options);

// Attributes kept in the class variable "@@name" of the declaring class or module, shared
// by everything below it. Names must be a letter or "_" and word characters, else
// NameError "invalid attribute name" (earlier names stay declared). Instance operations
// are left out when instance_reader / instance_writer / instance_accessor is false.
// `cattr_*` read and write through the instance's class, `mattr_*` through the declaring
// module; `cattr_writer` creates the variable (nil, or the block's value per name).
void cattr_reader(Class& c, const std::vector<Value>& names, const Dictionary& options);
void cattr_writer(Class& c, const std::vector<Value>& names, const Dictionary& options, const Value& block = Value());
void mattr_reader(Module& m, const std::vector<Value>& names, const Dictionary& options);
void mattr_writer(Module& m, const std::vector<Value>& names, const Dictionary& options);

void registerClassAttributes(runtime::Runtime& runtime);

} // namespace qw::support

#pragma once

#include <string>
#include <string_view>

#include "runtime/Module.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Module;
using runtime::Value;

// Wraps the operation `target` with a feature: the old body stays under
// "<target>_without_<feature>" and `target` runs "<target>_with_<feature>" (a trailing
// "?", "!" or "=" of the target moves to the end of both names). A block, if given, gets
// the aliased target and the punctuation (nil when none) and may change both texts in
// place. `target` keeps the visibility of the without-name. Answers the module when a
// visibility was given, nil otherwise. NameError when the target (nothing changed) or the
// with-name (the without alias already made) is not defined.
Value alias_method_chain(Module& module, std::string_view target, std::string_view feature, const Value& block = Value());

// Defines new, new? and new= forwarding to old, old? and old= (private ones included);
// answers the name of the last one.
Value alias_attribute(Module& module, std::string_view newName, std::string_view oldName);

// Marks the name undefined in the module when the module has it (own or inherited, any
// visibility) and answers the module; nil when nothing answers the name.
Value remove_possible_method(Module& module, std::string_view name);
// remove_possible_method, then defines the name with the block as body.
Value redefine_method(Module& module, std::string_view name, const Value& block);

// The process-wide naming format of internal attributes ("@_%s" at load), kept by the
// class Module itself.
std::string attr_internal_naming_format();
void set_attr_internal_naming_format(std::string format);
// The instance variable name of an internal attribute: the format with "%s" replaced by
// the name ("%%" is a percent sign).
std::string attr_internal_ivar_name(std::string_view attribute);
// The reader `attribute` (or writer `attribute=`) backed by the internal instance variable.
enum class AttributeKind { reader, writer };
void attr_internal_define(Module& module, std::string_view attribute, AttributeKind kind);

void registerMethodAliasing(runtime::Runtime& runtime);

} // namespace qw::support

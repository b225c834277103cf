#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace qw::runtime {
class Module;
class Runtime;
}

namespace qw::conveniences {

// Operations marked as deprecated as of a library version (Cushion::Deprecated). A module
// or class that includes the module answers `deprecated` (name, removal version) at class
// level, through the module's `included` hook, which extends the includer with it.
class Deprecated {
public:
    // The module Cushion::Deprecated, made on first use.
    static runtime::Module& moduleObject();

    // What `deprecated` does on an owner (a module, a class or any object extended with
    // the module). The name must be a Symbol; an operation the owner itself answers
    // (`methods`: a class-level operation or a module function) is marked in the owner's
    // singleton class, otherwise an instance operation of the owner (`instance_methods`)
    // in the owner. The mark defines NAME_with_deprecation, which runs `check` with the
    // version's text and then sends NAME_without_deprecation to its receiver with the same
    // arguments and block; NAME_without_deprecation becomes the operation as it was, and
    // NAME a copy of NAME_with_deprecation. All by name, through the object model's
    // `define_singleton_method`, `define_method` and `alias_method`.
    // ArgumentError "deprecated() requires symbols for its first argument." for another
    // kind of name, "Method not found for deprecated() - NAME" when the owner answers
    // neither, and "Method already marked for deprecated() - NAME" when that place
    // already has a mark of the name (a second mark would forward to itself for ever);
    // nothing is defined then.
    static void mark(const runtime::Value& owner, const runtime::Value& name, const runtime::Value& removal_version);

    // Compares two version texts by their dot-separated numeric parts ("1.10" is above
    // "1.4.2", "1.4" equals "1.4.0"); a part that is not a number compares as text after
    // the numbers. Negative, zero or positive.
    static int compare_versions(std::string_view a, std::string_view b);

    // What a marked operation does before it runs: once the library's version
    // (Cushion.version) has reached the removal version, raise DeprecatedError
    // "NAME was deprecated and removed in Cushion VERSION"; before that, write
    // "NAME is deprecated -- it will be removed in Cushion VERSION" to the system log,
    // on every call.
    static void check(std::string_view name, std::string_view removal_version);
};

// Registers Cushion::Deprecated's `included` hook and `deprecated`. Part of the library's
// registration, before any module marks an operation.
void registerDeprecation(runtime::Runtime& runtime);

} // namespace qw::conveniences

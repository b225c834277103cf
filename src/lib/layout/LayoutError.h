#pragma once

#include <string>
#include <string_view>

namespace qw::runtime {
class Class;
}

namespace qw::layout {

// The layout library's errors. Each is a class of its own under Trellis, derived from
// Exception itself (not StandardError, so a plain handler lets them pass), carrying only the
// message given where it is raised. They are thrown as runtime::Exception; callers tell
// them apart with Exception::isA("Trellis::ApplyError").
enum class LayoutError {
    NoContext,
    ContextConflict,
    InvalidRoot,
    InvalidDeferred,
    Apply,
    NoSuperview,
    NoCommonAncestor,
};

// The error's class, defined (in the library's order) on first use.
runtime::Class& layoutErrorClass(LayoutError error);
[[noreturn]] void raiseLayoutError(LayoutError error, std::string message);

// "No top level view specified (missing outer 'create' method?)"
extern const char* const kNoContextMessage;

} // namespace qw::layout

#pragma once

#include <string>
#include <string_view>

namespace qw::runtime {
class Class;
}

namespace qw::layout {

// The name forms that style-call resolution tries.
//
// setter: "set", the first character upper-cased, the rest unchanged, and a final ":"
// unless there is one already (title → setTitle:, title: → setTitle:).
std::string setterName(std::string_view name);
// snake case to lower camel case: background_color → backgroundColor, line_HEIGHT → lineHeight.
std::string platformMethodName(std::string_view name);
// snake case to upper camel case: background_color → BackgroundColor.
std::string camelCase(std::string_view name);
// An empty class made on first use, of which nothing is an instance here.
runtime::Class& appearanceClass();

} // namespace qw::layout

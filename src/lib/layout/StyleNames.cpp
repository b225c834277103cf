/*
 * Converts underscore-separated style names into platform spellings: setter selectors, lower camel
 * case and upper camel case. It also keeps one shared anonymous runtime class.
 */
#include "lib/layout/StyleNames.h"

#include <cctype>
#include <vector>

#include "runtime/Runtime.h"

namespace qw::layout {

namespace {

// Empty segments are kept. "a__b" gives "a", "", "b", and an empty name gives a single empty part.
std::vector<std::string_view> words(std::string_view name)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = name.find('_', start);
        parts.push_back(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Lowers every letter after the first, so "URL" becomes "Url".
std::string capitalised(std::string_view word)
{
    std::string out(word);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(out[i]))
                                          : std::tolower(static_cast<unsigned char>(out[i])));
    return out;
}

} // namespace

// For example, "editable" gives "setEditable:". A trailing colon is not doubled, and an empty name
// gives "set:".
std::string setterName(std::string_view name)
{
    std::string out = "set";
    if (!name.empty()) {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        out += name.substr(1);
    }
    if (out.back() != ':')
        out += ':';
    return out;
}

// The first word is kept as given, so "font_size" becomes "fontSize". front() is always valid
// because words returns at least one part.
std::string platformMethodName(std::string_view name)
{
    auto parts = words(name);
    std::string out(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i)
        out += capitalised(parts[i]);
    return out;
}

// For example, "text_color" becomes "TextColor".
std::string camelCase(std::string_view name)
{
    std::string out;
    for (std::string_view part : words(name))
        out += capitalised(part);
    return out;
}

runtime::Class& appearanceClass()
{
    // Created on the first call and returned on every later call.
    static runtime::Class& cls = runtime::Runtime::instance().anonymousClass();
    return cls;
}

} // namespace qw::layout

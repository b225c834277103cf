#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qw::platform {

// JSON over nlohmann's ordered JSON: objects keep their keys in insertion order, when
// read and when written.
class Json {
public:
    using Value = nlohmann::ordered_json;

    // The deepest nesting of arrays and objects that is read: deeper text is refused.
    static constexpr std::size_t max_depth = 512;

    // Text that is not one well-formed JSON value; the message says where.
    class ParseError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Reads one JSON value (surrounding white space allowed). Throws ParseError, also for
    // arrays and objects nested deeper than max_depth.
    static Value parse(std::string_view text);
    // The same, answering nothing for text that is not JSON.
    static std::optional<Value> try_parse(std::string_view text);

    // Compact text, or indented by `indent` spaces per level when it is not negative.
    // Non-ASCII characters are written as UTF-8; invalid UTF-8 in a text becomes U+FFFD.
    static std::string write(const Value& value, int indent = -1);

    // Reads a whole file as JSON. Throws std::system_error when it cannot be read and
    // ParseError when it is not JSON.
    static Value read_file(const std::filesystem::path& path);
};

} // namespace qw::platform

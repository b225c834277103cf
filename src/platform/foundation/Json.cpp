/*
 * Wraps nlohmann's parser and writer: both parse calls give within_depth to the parser as its
 * callback to cap nesting, parse() turns nlohmann's parse errors into Json::ParseError,
 * try_parse() answers nothing instead, and read_file() reads the whole file before handing it to
 * parse().
 */
#include "platform/foundation/Json.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qw::platform {

namespace {

// Refuses arrays and objects nested deeper than Json::max_depth while the text is read:
// the values made from it are converted and compared recursively.
bool within_depth(int depth, nlohmann::json::parse_event_t event, Json::Value&)
{
    using Event = nlohmann::json::parse_event_t;
    // The depth passed at a start event counts the levels around it, so text with exactly
    // max_depth nested levels passes and one more level is refused.
    if ((event == Event::object_start || event == Event::array_start) && depth >= static_cast<int>(Json::max_depth))
        throw Json::ParseError("JSON text nested more than " + std::to_string(Json::max_depth) + " levels deep");
    return true;
}

} // namespace

Json::Value Json::parse(std::string_view text)
{
    try {
        return Value::parse(text.begin(), text.end(), within_depth);
    } catch (const nlohmann::json::parse_error& error) {
        throw ParseError(error.what());
    }
}

std::optional<Json::Value> Json::try_parse(std::string_view text)
{
    try {
        // The false stops nlohmann throwing for malformed text, which it answers as a discarded
        // value; within_depth's ParseError is still thrown and is caught below.
        Value value = Value::parse(text.begin(), text.end(), within_depth, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const ParseError&) {
        return std::nullopt;
    }
}

std::string Json::write(const Value& value, int indent)
{
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

Json::Value Json::read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // errno may be zero when opening failed without setting it; ENOENT is reported then.
    if (!in)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot open " + path.string());
    std::ostringstream contents;
    contents << in.rdbuf();
    // Only bad() counts as a read failure; an empty file reaches parse() and fails there with
    // ParseError.
    if (in.bad())
        throw std::system_error(EIO, std::generic_category(), "cannot read " + path.string());
    return parse(contents.str());
}

} // namespace qw::platform

#include "platform/foundation/Json.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qw::platform {

Json::Value Json::parse(std::string_view text)
{
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        throw ParseError(error.what());
    }
}

std::optional<Json::Value> Json::try_parse(std::string_view text)
{
    Value value = Value::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::string Json::write(const Value& value, int indent)
{
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

Json::Value Json::read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot open " + path.string());
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        throw std::system_error(EIO, std::generic_category(), "cannot read " + path.string());
    return parse(contents.str());
}

} // namespace qw::platform

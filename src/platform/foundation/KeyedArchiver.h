#pragma once

#include <vector>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

// Writes a value as one JSON document of our keyed-archive format:
//   {"format": "quindleway-keyed-archive", "version": 1, "root": VALUE}
// Values keep their kind: nil, true and false, integers and floats (a float always has a
// fraction or exponent), texts, symbols ({"$symbol": name}), lists, dictionaries with keys
// of any kind in order ({"$dictionary": [[key, value], ...]}), times to the nanosecond with
// their zone kind ({"$time": {"ns": n, "zone": "utc" | "local" | "offset", "offset": s}})
// and objects that archive themselves: the archiver sends such an object
// `encodeWithCoder:` with an archiver for its own entries, and writes
// {"$object": {"class": NAME, "entries": {key: VALUE, ...}}}.
class KeyedArchiver : public runtime::Object {
public:
    KeyedArchiver();

    // The document text for the root value. std::invalid_argument for a value that cannot
    // be archived (a range, a block, a float that is not finite, an object that answers no
    // `encodeWithCoder:`, a list or dictionary that contains itself).
    static std::string archive(const runtime::Value& root);

    // Inside `encodeWithCoder:`: one entry of the object being written.
    void encode(std::string_view key, const runtime::Value& value);

    // The format's name and version, which the unarchiver checks.
    static constexpr const char* format_name = "quindleway-keyed-archive";
    static constexpr int format_version = 1;

    // Internal: the JSON of one value (objects through their `encodeWithCoder:`).
    static Json::Value write(const runtime::Value& value, std::vector<const void*>& open);

private:
    Json::Value entries_ = Json::Value::object();
    std::vector<const void*>* open_ = nullptr;
};

} // namespace qw::platform

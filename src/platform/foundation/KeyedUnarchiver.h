#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/foundation/Json.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

// Reads a document of the keyed-archive format back. Every object in it is made by the
// `decode_object` function given to `unarchive`, which receives the class named in the
// archive and an unarchiver over that object's entries (by default the class's `new`,
// then `initWithCoder:` with the unarchiver).
class KeyedUnarchiver : public runtime::Object {
public:
    // A document that is not one of ours, or a value in it that cannot be read; the
    // message says what and where.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    using DecodeObject = std::function<runtime::Value(runtime::Class&, KeyedUnarchiver&)>;

    explicit KeyedUnarchiver(Json::Value entries = Json::Value::object(), DecodeObject* decode = nullptr);

    // The root value. Error for text that is not JSON, a document of another format, an
    // object of a class that does not exist or that `allow_class` refuses, a malformed
    // value.
    static runtime::Value unarchive(std::string_view text, const std::function<bool(runtime::Class&)>& allow_class,
        DecodeObject decode_object = {});

    // Inside the decoding of an object: its entries.
    bool contains(std::string_view key) const;
    runtime::Value decode(std::string_view key);

private:
    runtime::Value read(const Json::Value& json);

    Json::Value entries_;
    DecodeObject* decode_ = nullptr;
    const std::function<bool(runtime::Class&)>* allow_ = nullptr;
};

} // namespace qw::platform

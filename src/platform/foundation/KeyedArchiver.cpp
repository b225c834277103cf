/*
 * Turns a runtime value into the keyed-archive JSON tree. archive() starts an empty path of open
 * containers and calls write(), which recurses by value kind. While their contents are written,
 * lists, dictionaries and objects keep their address on that path, so a value reached again
 * through itself is refused, while the same value in two sibling places is simply written twice.
 * An object is written by sending it encodeWithCoder: with a fresh archiver that shares the path;
 * each encode it makes lands in that archiver's entries, which become the object's entries.
 */
#include "platform/foundation/KeyedArchiver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Value;

namespace {

runtime::Class& archiver_class()
{
    // Built once, on first use. encodeObject:forKey: takes the value first and the key second; a
    // symbol key is stored by its name, any other key by its text.
    static runtime::Class& c = [] () -> runtime::Class& {
        auto& defined = runtime::Runtime::instance().defineClass("NSKeyedArchiver");
        defined.define("encodeObject:forKey:", [](const runtime::Call& call) {
            call.expectArguments(2);
            const Value& key = call.args[1];
            call.selfAs<KeyedArchiver>().encode(key.isSymbol() ? key.asSymbol().name() : key.toText(), call.args[0]);
            return Value();
        });
        return defined;
    }();
    return c;
}

const char* zone_name(runtime::Time::Kind kind)
{
    switch (kind) {
    case runtime::Time::Kind::Utc:
        return "utc";
    case runtime::Time::Kind::Local:
        return "local";
    case runtime::Time::Kind::Offset:
        break;
    }
    return "offset";
}

// A list or dictionary being written: refused when it already holds itself.
struct Open {
    // Throws before pushing, so a refused container leaves the path unchanged. The destructor pops
    // on every exit, exceptions included, so the path always equals the current chain of nested
    // containers and pop_back removes this guard's own entry.
    Open(std::vector<const void*>& open, const void* id) : open(open)
    {
        if (std::find(open.begin(), open.end(), id) != open.end())
            throw std::invalid_argument("cannot archive a list, dictionary or object that contains itself");
        open.push_back(id);
    }
    ~Open() { open.pop_back(); }
    std::vector<const void*>& open;
};

} // namespace

KeyedArchiver::KeyedArchiver() : runtime::Object(archiver_class()) { }

Json::Value KeyedArchiver::write(const Value& value, std::vector<const void*>& open)
{
    switch (value.kind()) {
    case Value::Kind::Nil:
        return nullptr;
    case Value::Kind::True:
        return true;
    case Value::Kind::False:
        return false;
    case Value::Kind::Integer:
        return value.asInteger();
    case Value::Kind::Float:
        // JSON has no NaN or infinity, so such floats are refused rather than written.
        if (!std::isfinite(value.asFloat()))
            throw std::invalid_argument("cannot archive the float " + value.inspect());
        return value.asFloat();
    case Value::Kind::Text:
        return value.asText();
    case Value::Kind::Symbol:
        return Json::Value { { "$symbol", value.asSymbol().name() } };
    case Value::Kind::List: {
        Open guard(open, &value.asList());
        Json::Value array = Json::Value::array();
        for (const Value& item : value.asList())
            array.push_back(write(item, open));
        return array;
    }
    case Value::Kind::Dictionary: {
        Open guard(open, &value.asDictionary());
        Json::Value pairs = Json::Value::array();
        // Pairs in an array, rather than a JSON object, let keys be of any kind and not only
        // texts, and keep their order.
        for (const auto& entry : value.asDictionary())
            pairs.push_back(Json::Value::array({ write(entry.key, open), write(entry.value, open) }));
        return Json::Value { { "$dictionary", pairs } };
    }
    case Value::Kind::Time: {
        const runtime::Time& time = value.asTime();
        Json::Value fields = { { "ns", time.nanoseconds_since_epoch() }, { "zone", zone_name(time.kind()) } };
        if (time.kind() == runtime::Time::Kind::Offset)
            fields["offset"] = time.utc_offset();
        return Json::Value { { "$time", fields } };
    }
    case Value::Kind::Object: {
        if (!value.respondsTo("encodeWithCoder:", true))
            throw std::invalid_argument("cannot archive " + value.inspect() + ": it answers no encodeWithCoder:");
        // The guard goes on before encodeWithCoder: runs, so an object that encodes itself,
        // directly or through its contents, is refused.
        Open guard(open, &value.asObject());
        auto coder = std::make_shared<KeyedArchiver>();
        // The child archiver shares the caller's path, so a cycle that passes through nested
        // objects is still found.
        coder->open_ = &open;
        value.send("encodeWithCoder:", { Value(coder) });
        Json::Value object = { { "class", value.asObject().objectClass().name() }, { "entries", coder->entries_ } };
        return Json::Value { { "$object", object } };
    }
    case Value::Kind::Range:
    case Value::Kind::Block:
        break;
    }
    throw std::invalid_argument("cannot archive " + value.inspect());
}

std::string KeyedArchiver::archive(const Value& root)
{
    std::vector<const void*> open;
    Json::Value document = { { "format", format_name }, { "version", format_version }, { "root", write(root, open) } };
    return Json::write(document, 1);
}

void KeyedArchiver::encode(std::string_view key, const Value& value)
{
    // Outside an object's encoding open_ is null, so the value gets a path of its own.
    std::vector<const void*> none;
    entries_[std::string(key)] = write(value, open_ ? *open_ : none);
}

} // namespace qw::platform

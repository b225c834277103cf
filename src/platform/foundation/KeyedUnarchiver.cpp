/*
 * Rebuilds runtime values from a keyed-archive JSON document. unarchive() checks the format name,
 * the version and the root, then reads the root through a top-level unarchiver. read() maps plain
 * JSON to nil, booleans, integers, floats, texts and lists, and maps single-member objects tagged
 * with a $ key to symbols, dictionaries, times and objects. For an object it looks the class up
 * among the runtime's constants, asks the allow filter, then passes the class and a child
 * unarchiver over the object's entries to the decode function. That function's decodeObjectForKey:
 * calls lead back into read(), and every child shares the decode function and the filter by
 * pointer.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <limits>
#include <optional>

#include "platform/foundation/KeyedArchiver.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Exception.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Value;

namespace {

runtime::Class& unarchiver_class()
{
    static runtime::Class& c = [] () -> runtime::Class& {
        auto& defined = runtime::Runtime::instance().defineClass("NSKeyedUnarchiver");
        // Mirrors the archiver: a symbol key is looked up by its name, any other key by its text.
        auto key_of = [](const Value& key) { return key.isSymbol() ? key.asSymbol().name() : key.toText(); };
        defined.define("decodeObjectForKey:", [key_of](const runtime::Call& call) {
            return call.selfAs<KeyedUnarchiver>().decode(key_of(call.arg(0)));
        });
        defined.define("containsValueForKey:", [key_of](const runtime::Call& call) {
            return Value(call.selfAs<KeyedUnarchiver>().contains(key_of(call.arg(0))));
        });
        return defined;
    }();
    return c;
}

[[noreturn]] void bad(const std::string& what, const Json::Value& json)
{
    // Shows at most 80 characters of the offending JSON: a longer text keeps its first 77
    // characters plus "...".
    std::string text = Json::write(json);
    if (text.size() > 80)
        text = text.substr(0, 77) + "...";
    throw KeyedUnarchiver::Error(what + ": " + text);
}

// The one member of a tagged object {"$tag": ...}, or nothing for any other JSON.
std::optional<std::pair<std::string, const Json::Value*>> tag_of(const Json::Value& json)
{
    if (!json.is_object() || json.size() != 1)
        return std::nullopt;
    auto it = json.begin();
    // A key without a leading $ marks a plain object, which read() refuses.
    if (it.key().empty() || it.key()[0] != '$')
        return std::nullopt;
    return std::make_pair(it.key(), &it.value());
}

runtime::Time read_time(const Json::Value& fields)
{
    // ns must be a JSON integer and zone one of utc, local or offset. An offset is accepted only
    // strictly inside one day either way, so 3600 passes while 86400 or -86400 fall through to the
    // error.
    if (!fields.is_object() || !fields.contains("ns") || !fields["ns"].is_number_integer() || !fields.contains("zone")
        || !fields["zone"].is_string())
        bad("a time needs its nanoseconds and zone", fields);
    const std::int64_t ns = fields["ns"].get<std::int64_t>();
    const std::string zone = fields["zone"].get<std::string>();
    if (zone == "utc")
        return runtime::Time::from_nanoseconds(ns, runtime::Time::Kind::Utc);
    if (zone == "local")
        return runtime::Time::from_nanoseconds(ns, runtime::Time::Kind::Local);
    if (zone == "offset" && fields.contains("offset") && fields["offset"].is_number_integer()) {
        const auto offset = fields["offset"].get<std::int64_t>();
        if (offset > -86400 && offset < 86400)
            return runtime::Time::from_nanoseconds(ns, runtime::Time::Kind::Offset, static_cast<int>(offset));
    }
    bad("a time of an unknown zone", fields);
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(Json::Value entries, DecodeObject* decode)
    : runtime::Object(unarchiver_class())
    , entries_(std::move(entries))
    , decode_(decode)
{
}

Value KeyedUnarchiver::unarchive(std::string_view text, const std::function<bool(runtime::Class&)>& allow_class,
    DecodeObject decode_object)
{
    Json::Value document;
    try {
        document = Json::parse(text);
    } catch (const Json::ParseError& error) {
        throw Error(std::string("not a JSON document: ") + error.what());
    }
    // value() answers null for a missing member, which compares unequal, so a missing format or
    // version is refused the same way as a wrong one.
    if (!document.is_object() || document.value("format", Json::Value()) != KeyedArchiver::format_name)
        throw Error("not a keyed archive");
    if (document.value("version", Json::Value()) != KeyedArchiver::format_version)
        throw Error("an archive of an unknown version: " + Json::write(document.value("version", Json::Value())));
    if (!document.contains("root"))
        throw Error("an archive without a root");
    if (!decode_object) {
        decode_object = [](runtime::Class& c, KeyedUnarchiver& coder) {
            Value made = c.newInstance();
            // The decoded object is whatever initWithCoder: answers, not necessarily the fresh
            // instance.
            return made.send("initWithCoder:", { coder.self() });
        };
    }
    // The top-level reader has no entries of its own; it only carries pointers to this call's
    // decode function and filter, which read() hands on to each child.
    KeyedUnarchiver reader(Json::Value::object(), &decode_object);
    reader.allow_ = &allow_class;
    return reader.read(document["root"]);
}

bool KeyedUnarchiver::contains(std::string_view key) const
{
    return entries_.contains(std::string(key));
}

Value KeyedUnarchiver::decode(std::string_view key)
{
    // A key that is absent and a key that holds JSON null both answer nil here; contains() tells
    // the two apart.
    auto it = entries_.find(std::string(key));
    if (it == entries_.end())
        return Value();
    return read(*it);
}

Value KeyedUnarchiver::read(const Json::Value& json)
{
    switch (json.type()) {
    case Json::Value::value_t::null:
        return Value();
    case Json::Value::value_t::boolean:
        return Value(json.get<bool>());
    case Json::Value::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    case Json::Value::value_t::number_unsigned:
        // JSON integers above the int64 range come in as unsigned; 9223372036854775808 (2^63) is
        // refused, while 2^63 - 1 is kept.
        if (json.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            bad("an integer out of range", json);
        return Value(static_cast<std::int64_t>(json.get<std::uint64_t>()));
    case Json::Value::value_t::number_float:
        return Value(json.get<double>());
    case Json::Value::value_t::string:
        return Value(json.get<std::string>());
    case Json::Value::value_t::array: {
        Value list = Value::list();
        for (const auto& item : json)
            list.asList().push(read(item));
        return list;
    }
    case Json::Value::value_t::object:
        break;
    default:
        bad("a value of no known kind", json);
    }
    // Any object that reaches here must be a tagged value; a plain JSON object has no meaning in
    // the format.
    auto tagged = tag_of(json);
    if (!tagged)
        bad("an object that is no tagged value", json);
    const auto& [tag, body] = *tagged;
    if (tag == "$symbol") {
        if (!body->is_string())
            bad("a symbol without a name", json);
        return Value::symbol(body->get<std::string>());
    }
    if (tag == "$dictionary") {
        if (!body->is_array())
            bad("a dictionary without its pairs", json);
        Value dictionary = Value::dictionary();
        for (const auto& pair : *body) {
            // Each entry must be a two-element [key, value] array; keys are read like any value,
            // so they keep their kind.
            if (!pair.is_array() || pair.size() != 2)
                bad("a dictionary entry that is no pair", pair);
            dictionary.asDictionary().set(read(pair[0]), read(pair[1]));
        }
        return dictionary;
    }
    if (tag == "$time")
        return Value(read_time(*body));
    if (tag == "$object") {
        if (!body->is_object() || !body->contains("class") || !(*body)["class"].is_string() || !body->contains("entries")
            || !(*body)["entries"].is_object())
            bad("an object without its class and entries", json);
        const std::string name = (*body)["class"].get<std::string>();
        // The class name must resolve to a runtime constant that is a Class object; any other
        // constant counts as unknown.
        auto found = runtime::Runtime::instance().constant(name);
        auto* c = found && found->isObject() ? dynamic_cast<runtime::Class*>(&found->asObject()) : nullptr;
        if (!c)
            throw Error("an object of the unknown class " + name);
        // The filter is consulted only when one was given and it holds a callable.
        if (allow_ && *allow_ && !(*allow_)(*c))
            throw Error("an object of the class " + name + ", which cannot be read from an archive");
        // The child reads only this object's entries but decodes with the same function and filter
        // as its parent.
        auto coder = std::make_shared<KeyedUnarchiver>((*body)["entries"], decode_);
        coder->allow_ = allow_;
        return (*decode_)(*c, *coder);
    }
    // A $ tag other than the four known ones ends the read.
    bad("a value of the unknown kind " + tag, json);
}

} // namespace qw::platform

/*
 * Turns a form payload into name and value pairs and into a URL-encoded query text. flatten walks
 * a dictionary or a list of pairs and hands each entry to add_pair, which recurses into nested
 * dictionaries and lists and builds bracketed names. query_text escapes each pair and joins them
 * with '&'. Nil values encode as empty text.
 */
#include "lib/web/client/PayloadEncoding.h"

#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"

namespace qw::web::client {

using runtime::Value;

namespace {

// Naming example: with prefix "user", key "tags" and the list [1, {a: 2}], the pairs are
// user[tags][] = 1 and user[tags][][a] = 2. Without a prefix, the same key gives tags[].
void add_pair(PayloadEncoding::Pairs& pairs, const std::optional<std::string>& prefix, const std::string& key,
              const Value& value)
{
    if (value.isDictionary()) {
        auto inner = PayloadEncoding::flatten(value, prefix ? *prefix + "[" + key + "]" : key);
        pairs.insert(pairs.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
    } else if (value.isList()) {
        const std::string name = prefix ? *prefix + "[" + key + "][]" : key + "[]";
        for (const Value& element : value.asList()) {
            if (element.isDictionary()) {
                auto inner = PayloadEncoding::flatten(element, name);
                pairs.insert(pairs.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
            } else {
                pairs.emplace_back(name, element);
            }
        }
    } else {
        pairs.emplace_back(prefix ? *prefix + "[" + key + "]" : key, value);
    }
}

} // namespace

PayloadEncoding::Pairs PayloadEncoding::flatten(const Value& payload, const std::optional<std::string>& prefix)
{
    Pairs pairs;
    if (payload.isDictionary()) {
        for (const auto& [key, value] : payload.asDictionary())
            add_pair(pairs, prefix, key.toText(), value);
    } else if (payload.isList()) {
        for (const Value& element : payload.asList()) {
            // Pairs keep the list's order, and repeated names are all kept. Any element that is
            // not a two-element list stops the whole walk with ArgumentError.
            if (!element.isList() || element.asList().size() != 2)
                throw runtime::ArgumentError("a list payload holds pairs of a name and a value, not "
                                             + element.inspect());
            add_pair(pairs, prefix, element.asList().at(0).toText(), element.asList().at(1));
        }
    } else {
        throw runtime::ArgumentError("a form payload is a dictionary or a list of pairs, not " + payload.inspect());
    }
    return pairs;
}

std::string PayloadEncoding::text_of(const Value& value)
{
    return value.isNil() ? std::string() : value.toText();
}

std::string PayloadEncoding::escape(const Value& value)
{
    return escape_text(text_of(value));
}

std::string PayloadEncoding::escape_text(std::string_view text)
{
    // Only ASCII letters, digits and "-._~" pass through; every other byte becomes '%' and two
    // uppercase hex digits. For example, a space gives "%20", and é in UTF-8 gives "%C3%A9", one
    // escape per byte.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // The cast keeps bytes above 0x7F positive, so c >> 4 indexes hex within 0 to 15.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string PayloadEncoding::query_text(const Value& payload)
{
    std::string query;
    // Keys are escaped as well as values. For example, {"user[name]" => "a b", "x" => nil} gives
    // "user%5Bname%5D=a%20b&x=".
    for (const auto& [key, value] : flatten(payload)) {
        if (!query.empty())
            query += '&';
        query += escape_text(key) + "=" + escape(value);
    }
    return query;
}

} // namespace qw::web::client

/*
 * Builds and reads URL query texts for the runtime's values and registers them as methods.
 * to_param and to_query recurse through lists and dictionaries by sending "to_param" and
 * "to_query" to each element, so methods defined on other classes take part. cgi_escape forms each
 * pair, and cgi_unescape decodes a form text through ICU converters. registerUrlParameters
 * installs these on CGI, Object, NilClass, TrueClass, FalseClass, Array and Hash, with a CGI class
 * variable holding the default charset.
 */
#include "lib/support/core_ext/UrlParameters.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/ucnv.h>

#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/StackGuard.h"

namespace qw::support {

using runtime::Call;
using runtime::Runtime;
using runtime::Symbol;

namespace {

const Symbol acceptCharset("@@accept_charset");

// Raises NoMethodError named after `operation` when the value is not text, so a non-text argument
// fails as if that method were missing on it.
const std::string& textOf(const Value& v, const char* operation)
{
    if (!v.isText())
        throw runtime::NoMethodError(std::string("undefined method `") + operation + "' for " + Runtime::instance().describeReceiver(v),
            Value::symbol(operation));
    return v.asText();
}

bool safe(unsigned char c)
{
    // The blank counts as safe here, but cgi_escape tests for it first and writes "+" instead.
    return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Value to_param(const Value& value)
{
    // Guards the recursion through nested lists and dictionaries, which also runs through sent
    // methods.
    runtime::checkStack();
    if (value.isNil() || value.isBoolean())
        return value;
    if (value.isList()) {
        std::string out;
        bool first = true;
        for (auto& element : value.asList()) {
            if (!first)
                out += "/";
            first = false;
            Value part = element.send("to_param");
            // An element whose to_param answers nil adds an empty segment, so [1, nil, 2] gives
            // "1//2".
            out += part.isNil() ? std::string() : part.toText();
        }
        return Value(out);
    }
    if (value.isDictionary())
        return Value(to_query(value, Value()));
    return value.send("to_s");
}

std::string to_query(const Value& value, const Value& key)
{
    runtime::checkStack();
    if (value.isDictionary()) {
        std::vector<std::string> parts;
        for (auto& e : value.asDictionary()) {
            // Worked example: {"b" => 1, "a" => 2} under key "x" gives the names x[b] and x[a],
            // and sorting puts the x[a] pair first. Without a truthy key, the dictionary key
            // itself is the name.
            Value name = key.truthy() ? Value(key.toText() + "[" + e.key.toText() + "]") : e.key;
            parts.push_back(e.value.send("to_query", { name }).toText());
        }
        // The whole escaped pairs are sorted as texts, so the output does not depend on the
        // dictionary's order; an empty dictionary gives the empty text.
        std::sort(parts.begin(), parts.end());
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i)
            out += (i ? "&" : "") + parts[i];
        return out;
    }
    if (value.isList()) {
        // Every element is queried under the same "key[]" name, so key "a" with [1, 2] gives one
        // "a[]" pair for 1 and one for 2; an empty list gives the empty text.
        Value prefix(key.toText() + "[]");
        std::string out;
        bool first = true;
        for (auto& element : value.asList()) {
            if (!first)
                out += "&";
            first = false;
            out += element.send("to_query", { prefix }).toText();
        }
        return out;
    }
    Value keyParam = key.send("to_param");
    Value valueParam = value.send("to_param");
    // The key's parameter form must be text, while the value's is converted with toText.
    return cgi_escape(textOf(keyParam, "gsub")) + "=" + cgi_escape(valueParam.toText());
}

std::string cgi_escape(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ')
            out += '+';
        else if (safe(c))
            out += ch;
        else {
            out += '%';
            // Writes the high nibble, then the low one, in upper-case hex.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string cgi_unescape(std::string_view text, std::string_view encoding)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    std::string name(encoding);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !converter)
        throw runtime::ArgumentError("unknown encoding name - " + name);
    std::unique_ptr<UConverter, decltype(&ucnv_close)> owned(converter, ucnv_close);
    // The stop callback turns an undecodable byte into a failure instead of a substitute
    // character.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> utf16(bytes.size() * 2 + 4);
    // Reset because ICU calls do nothing when handed a status that already signals failure.
    status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter, utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
        static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        throw runtime::ArgumentError("invalid byte sequence in " + name);
    UErrorCode utf8Status = U_ZERO_ERROR;
    UConverter* utf8 = ucnv_open("UTF-8", &utf8Status);
    std::unique_ptr<UConverter, decltype(&ucnv_close)> ownedUtf8(utf8, ucnv_close);
    // A UTF-16 unit needs at most three UTF-8 bytes, so four per unit plus a few spare bytes holds
    // the whole result.
    std::string out(static_cast<std::size_t>(length) * 4 + 4, '\0');
    int32_t written = ucnv_fromUChars(utf8, out.data(), static_cast<int32_t>(out.size()), utf16.data(), length, &utf8Status);
    if (U_FAILURE(utf8Status))
        throw runtime::ArgumentError("invalid byte sequence in " + name);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

void registerUrlParameters(Runtime& rt)
{
    auto& cgi = rt.defineClass("CGI");
    // Set only when absent, so registering again keeps a charset that was already changed.
    if (!cgi.hasClassVariable(acceptCharset))
        cgi.setClassVariable(acceptCharset, Value("UTF-8"));
    cgi.defineClassMethod("escape", [](const Call& c) {
        c.expectArguments(1);
        return Value(cgi_escape(textOf(c.args[0], "b")));
    });
    cgi.defineClassMethod("unescape", [](const Call& c) {
        c.expectArguments(1, 2);
        const std::string& text = textOf(c.args[0], "tr");
        // Without a second argument, the charset is read from the receiving module's class
        // variable.
        Value encoding = c.args.size() > 1 ? c.args[1] : c.selfAs<runtime::Module>().classVariable(acceptCharset);
        return Value(cgi_unescape(text, encoding.toText()));
    });

    auto param = [](const Call& c) {
        c.expectArguments(0);
        return to_param(c.self);
    };
    // One lambda serves all five classes, because to_param itself branches on the kind of the
    // receiver.
    for (const char* name : { "Object", "NilClass", "TrueClass", "FalseClass", "Array" })
        rt.classNamed(name).define("to_param", param);
    // Hash's forms take the namespace as optional, so Hash#to_param is its query text with no
    // namespace.
    auto hashQuery = [](const Call& c) {
        c.expectArguments(0, 1);
        return Value(to_query(c.self, c.args.empty() ? Value() : c.args[0]));
    };
    rt.classNamed("Hash").define("to_param", hashQuery);
    rt.classNamed("Hash").define("to_query", hashQuery);
    // The Object and Array forms require the key argument.
    auto query = [](const Call& c) {
        c.expectArguments(1);
        return Value(to_query(c.self, c.args[0]));
    };
    rt.objectClass().define("to_query", query);
    rt.classNamed("Array").define("to_query", query);
}

} // namespace qw::support

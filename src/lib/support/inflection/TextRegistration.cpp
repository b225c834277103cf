/*
 * Registers the inflector as the CoreExt::Inflector module, whose operations are both module
 * functions and instance operations, and adds text operations to String and ordinal operations to
 * Integer. Each registered function checks its argument count, takes the receiver or its arguments
 * as texts, calls the matching operation and wraps the result as a Value, with nil where an
 * operation has no answer. The module, and with it the Inflections class, is registered before the
 * String operations.
 */
#include "lib/support/inflection/TextRegistration.h"

#include "lib/support/core_ext/RegexpObject.h"
#include "lib/support/core_ext/StringFilters.h"
#include "lib/support/core_ext/Utf8.h"
#include "lib/support/inflection/Constantize.h"
#include "lib/support/inflection/InflectionsObject.h"
#include "lib/support/inflection/Inflector.h"
#include "lib/support/inflection/StringInflections.h"
#include "runtime/Call.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Value;

namespace {

const std::string& text(const Call& c)
{
    // The receiver as a text, for the operations defined on String.
    return c.self.asText();
}

Value orNil(const std::optional<std::string>& t)
{
    // A string filter with no result answers nil.
    return t ? Value(*t) : Value();
}

// An optional argument counts as given when it is neither absent nor nil.
const Value* optionalArg(const Call& c, std::size_t i)
{
    return i < c.args.size() && !c.args[i].isNil() ? &c.args[i] : nullptr;
}

// A text operation without arguments.
template<std::string (*Op)(std::string_view)>
void defineUnary(runtime::Class& string, const char* name)
{
    string.define(name, [](const Call& c) {
        // Each such operation rejects any argument.
        c.expectArguments(0);
        return Value(Op(text(c)));
    });
}

std::string titleizeText(std::string_view t)
{
    return titleize(t);
}

Value camelizeBySymbol(const Call& c)
{
    c.expectArguments(0, 1);
    // No argument or :upper gives an upper first letter and :lower a lower one; any other argument
    // answers nil without camelizing.
    if (c.args.empty())
        return Value(camelize(text(c), true));
    const Value& letter = c.args[0];
    if (letter == Value::symbol("upper"))
        return Value(camelize(text(c), true));
    if (letter == Value::symbol("lower"))
        return Value(camelize(text(c), false));
    return Value();
}

// Indexing by an integer, a range of integers (either end may be open), a text or a
// pattern (the text of its first match).
Value index(const Call& c)
{
    c.expectArguments(1);
    const Value& position = c.args[0];
    if (position.isRange()) {
        const auto& range = position.asRange();
        // Positions count code points, not bytes.
        const auto size = static_cast<long long>(utf8::length(text(c)));
        // A negative start counts from the end. A start past the end answers nil, while one equal
        // to the length gives an empty text: "hello"[5..] has first 5 and last 4.
        long long first = range.begin().isNil() ? 0 : range.begin().asInteger();
        if (first < 0)
            first += size;
        if (first < 0 || first > size)
            return Value();
        // An open end means the last character, and an exclusive end is pulled in by one: for
        // "hello", 1...3 gives first 1 and last 2.
        long long last = size - 1;
        if (!range.end().isNil()) {
            last = range.end().asInteger();
            if (last < 0)
                last += size;
            if (range.exclusive())
                last -= 1;
        }
        if (last < first)
            return Value(std::string());
        return orNil(at(text(c), first, last));
    }
    // A text position answers the argument's own text when it occurs anywhere in the receiver, nil
    // otherwise.
    if (position.isText())
        return text(c).find(position.asText()) == std::string::npos ? Value() : Value(position.asText());
    if (auto pattern = regexpFrom(position)) {
        auto match = pattern->match(text(c));
        return match ? Value(match->text()) : Value();
    }
    // Anything else is read as an integer position.
    return orNil(at(text(c), position.asInteger()));
}

Value truncateWithOptions(const Call& c)
{
    c.expectArguments(1, 2);
    // A non-number raises TypeError; a float length is truncated toward zero by the conversion.
    if (!c.args[0].isNumber())
        throw runtime::TypeError("no implicit conversion of " + c.args[0].classOf().name() + " into Integer");
    const auto length = c.args[0].isInteger() ? c.args[0].asInteger() : static_cast<long long>(c.args[0].asFloat());
    TruncateOptions options;
    // The caller's options are read, never changed.
    if (const auto* given = optionalArg(c, 1)) {
        auto& hash = given->asDictionary();
        // Only a truthy option replaces the default, so nil or false keeps the TruncateOptions
        // value.
        if (const auto* omission = hash.find(Value::symbol("omission")); omission && omission->truthy())
            options.omission = omission->toText();
        if (const auto* separator = hash.find(Value::symbol("separator")); separator && separator->truthy())
            options.separator = separator->toText();
    }
    return Value(truncate(text(c), length, options));
}

struct IndentArgs {
    long long amount;
    std::optional<std::string> indent_string;
    bool indent_empty_lines;
};

IndentArgs indentArgs(const Call& c)
{
    c.expectArguments(1, 3);
    IndentArgs out { c.args[0].asInteger(), std::nullopt, false };
    // A falsy indent string leaves the choice to indent; the third argument is read by truthiness.
    if (c.args.size() > 1 && c.args[1].truthy())
        out.indent_string = c.args[1].asText();
    if (c.args.size() > 2)
        out.indent_empty_lines = c.args[2].truthy();
    return out;
}

bool prefixTest(const Call& c, bool prefix)
{
    // True when any argument is a prefix, or a suffix; with no arguments the answer is false.
    for (const auto& arg : c.args) {
        const auto& candidate = arg.asText();
        if (prefix ? text(c).starts_with(candidate) : text(c).ends_with(candidate))
            return true;
    }
    return false;
}

// The text form of an inflector argument: a text unchanged, a symbol's name, a number's
// decimal form.
std::string textForm(const Value& v)
{
    return v.isText() ? v.asText() : v.toText();
}

// The operations that use their argument as a text without converting it fail for
// anything else as a call of a missing operation would.
const std::string& requireText(const Value& v, const char* operation)
{
    if (!v.isText()) {
        throw runtime::NoMethodError("undefined method `" + std::string(operation) + "' for "
                                         + runtime::Runtime::instance().describeReceiver(v),
                                     Value::symbol(operation));
    }
    return v.asText();
}

// An inflector operation on its first argument's text form.
template<std::string (*Op)(std::string_view)>
runtime::MethodFunction inflectorFunction()
{
    return [](const Call& c) {
        c.expectArguments(1);
        // Exactly one argument, converted by textForm, so underscore(5) works on "5".
        return Value(Op(textForm(c.args[0])));
    };
}

// pluralize and singularize test their argument itself for emptiness: texts and symbols.
template<std::string (*Op)(std::string_view)>
runtime::MethodFunction ruleFunction()
{
    return [](const Call& c) {
        c.expectArguments(1);
        // Texts and symbols pass. Anything else raises NoMethodError for empty?, so pluralize(5)
        // fails where underscore(5) does not.
        if (!c.args[0].isText() && !c.args[0].isSymbol())
            requireText(c.args[0], "empty?");
        return Value(Op(textForm(c.args[0])));
    };
}

std::string ordinalOf(const Value& number)
{
    // Integers and floats use their numeric ordinal rules; a text counts by its leading digits.
    if (number.isInteger())
        return ordinal(number.asInteger());
    if (number.isFloat())
        return ordinal(number.asFloat());
    if (number.isText())
        return ordinal(std::string_view(number.asText()));
    // The value is not a text here, so requireText raises NoMethodError for to_i and the return
    // after it is not reached.
    requireText(number, "to_i");
    return {};
}

void registerInflectorModule(runtime::Runtime& rt)
{
    rt.defineModule("CoreExt");
    auto& inflector = rt.defineModule("CoreExt::Inflector");
    // The InflectionsObject constructor looks its class up by name, so the class is defined here
    // before any inflections call can create an object.
    InflectionsObject::register_class();
    // The module extends itself: every operation is a module function and an operation of
    // whatever includes the module.
    auto both = [&](const char* name, runtime::MethodFunction fn) {
        // define receives fn before it is moved into defineClassMethod; swapping the two lines
        // would pass define a moved-from function.
        inflector.define(name, fn);
        inflector.defineClassMethod(name, std::move(fn));
    };
    // The rule store; with a block, the block's answer for it.
    both("inflections", [](const Call& c) {
        c.expectArguments(0);
        Value store = InflectionsObject::instance();
        // With a block, the block is called with the store object, and its answer is returned
        // instead.
        return c.block.isNil() ? store : c.block.call({ store });
    });
    both("pluralize", ruleFunction<pluralize>());
    both("singularize", ruleFunction<singularize>());
    both("camelize", [](const Call& c) {
        c.expectArguments(1, 2);
        // The second argument is read by truthiness; without it the first letter is upper case.
        return Value(camelize(textForm(c.args[0]), c.args.size() < 2 || c.args[1].truthy()));
    });
    both("underscore", inflectorFunction<underscore>());
    both("humanize", inflectorFunction<humanize>());
    both("titleize", inflectorFunction<titleizeText>());
    both("tableize", inflectorFunction<tableize>());
    both("classify", inflectorFunction<classify>());
    both("demodulize", inflectorFunction<demodulize>());
    both("dasherize", [](const Call& c) {
        c.expectArguments(1);
        // dasherize and deconstantize accept only a text, raising NoMethodError named after tr or
        // rindex otherwise, while the operations above accept symbols and numbers.
        return Value(dasherize(requireText(c.args[0], "tr")));
    });
    both("deconstantize", [](const Call& c) {
        c.expectArguments(1);
        return Value(deconstantize(requireText(c.args[0], "rindex")));
    });
    both("foreign_key", [](const Call& c) {
        c.expectArguments(1, 2);
        return Value(foreign_key(textForm(c.args[0]), c.args.size() < 2 || c.args[1].truthy()));
    });
    both("constantize", [](const Call& c) {
        c.expectArguments(1);
        // The constant lookups accept only texts as well.
        return constantize(requireText(c.args[0], "split"));
    });
    both("safe_constantize", [](const Call& c) {
        c.expectArguments(1);
        return safe_constantize(requireText(c.args[0], "split"));
    });
    both("ordinal", [](const Call& c) {
        c.expectArguments(1);
        return Value(ordinalOf(c.args[0]));
    });
    both("ordinalize", [](const Call& c) {
        c.expectArguments(1);
        const Value& number = c.args[0];
        // The suffix is computed first so that an unsuitable value raises before its text form is
        // built; 2.5 gives "2.5nd".
        const std::string suffix = ordinalOf(number);
        return Value(textForm(number) + suffix);
    });
}

} // namespace

void registerTextOperations()
{
    auto& rt = runtime::Runtime::instance();
    registerInflectorModule(rt);
    // The String operations below work on the receiver's text; those ending in ! change it in
    // place.
    auto& string = rt.classNamed("String");

    string.define("pluralize", [](const Call& c) {
        c.expectArguments(0, 1);
        // Only a number comparing equal to 1 keeps the receiver, answered as the same object. Any
        // other argument, including the text "1", pluralizes.
        if (!c.args.empty() && c.args[0].isNumber() && c.args[0] == Value(1))
            return c.self;
        return Value(pluralize(text(c)));
    });
    defineUnary<singularize>(string, "singularize");
    string.define("camelize", camelizeBySymbol);
    string.define("camelcase", camelizeBySymbol);
    defineUnary<titleizeText>(string, "titleize");
    defineUnary<titleizeText>(string, "titlecase");
    defineUnary<underscore>(string, "underscore");
    defineUnary<dasherize>(string, "dasherize");
    defineUnary<demodulize>(string, "demodulize");
    defineUnary<deconstantize>(string, "deconstantize");
    defineUnary<tableize>(string, "tableize");
    defineUnary<classify>(string, "classify");
    defineUnary<humanize>(string, "humanize");
    string.define("foreign_key", [](const Call& c) {
        c.expectArguments(0, 1);
        return Value(foreign_key(text(c), c.args.empty() || c.args[0].truthy()));
    });
    string.define("constantize", [](const Call& c) {
        c.expectArguments(0);
        return constantize(text(c));
    });
    string.define("safe_constantize", [](const Call& c) {
        c.expectArguments(0);
        return safe_constantize(text(c));
    });

    string.define("at", index);
    string.define("from", [](const Call& c) {
        c.expectArguments(1);
        // from and to take an integer position and answer nil where the filter has no result.
        return orNil(from(text(c), c.args[0].asInteger()));
    });
    string.define("to", [](const Call& c) {
        c.expectArguments(1);
        return orNil(to(text(c), c.args[0].asInteger()));
    });
    // A limit that covers the whole text answers the receiver itself.
    string.define("first", [](const Call& c) {
        c.expectArguments(0, 1);
        const long long limit = c.args.empty() ? 1 : c.args[0].asInteger();
        // A limit of 0 is always passed on to the filter, even when the receiver is empty.
        if (limit != 0 && limit >= static_cast<long long>(utf8::length(text(c))))
            return c.self;
        return Value(first(text(c), limit));
    });
    string.define("last", [](const Call& c) {
        c.expectArguments(0, 1);
        const long long limit = c.args.empty() ? 1 : c.args[0].asInteger();
        if (limit != 0 && limit >= static_cast<long long>(utf8::length(text(c))))
            return c.self;
        return orNil(last(text(c), limit));
    });
    string.define("exclude?", [](const Call& c) {
        c.expectArguments(1);
        // The argument must be a text.
        return Value(exclude(text(c), c.args[0].asText()));
    });
    string.define("acts_like_string?", [](const Call& c) {
        c.expectArguments(0);
        return Value(true);
    });
    string.define("squish", [](const Call& c) {
        c.expectArguments(0);
        return Value(squish(text(c)));
    });
    string.define("squish!", [](const Call& c) {
        c.expectArguments(0);
        // Squishes the receiver in place and answers it, whether or not anything changed.
        squish_bang(c.self.mutableText());
        return c.self;
    });
    string.define("truncate", truncateWithOptions);
    string.define("indent!", [](const Call& c) {
        const auto a = indentArgs(c);
        // Answers the receiver when indent_bang returns true, and nil otherwise.
        return indent_bang(c.self.mutableText(), a.amount, a.indent_string, a.indent_empty_lines) ? c.self : Value();
    });
    string.define("indent", [](const Call& c) {
        const auto a = indentArgs(c);
        return Value(indent(text(c), a.amount, a.indent_string, a.indent_empty_lines));
    });
    defineUnary<strip_heredoc>(string, "strip_heredoc");
    // Takes any number of arguments, each of which must be a text.
    string.define("starts_with?", [](const Call& c) { return Value(prefixTest(c, true)); });
    string.define("ends_with?", [](const Call& c) { return Value(prefixTest(c, false)); });

    auto& integer = rt.classNamed("Integer");
    integer.define("ordinalize", [](const Call& c) {
        c.expectArguments(0);
        // Integer receivers use the integral ordinal, whose suffix follows the absolute value, so
        // -11 gives "-11th".
        return Value(ordinalize(c.self.asInteger()));
    });
    integer.define("ordinal", [](const Call& c) {
        c.expectArguments(0);
        return Value(ordinal(c.self.asInteger()));
    });
}

} // namespace qw::support

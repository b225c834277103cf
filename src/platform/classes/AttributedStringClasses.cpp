/*
 * Registers the attributed string and paragraph style classes, the attribute-name constants, and
 * the attributed title operations of NSButton. Scripts give positions in characters, while
 * `AttributedString` works in byte offsets into its UTF-8 text, so `byteOffset` and `byteRange`
 * translate between the two. Attribute dictionaries are folded key by key into an `Attributes`
 * value by `attributesFrom`. NSObject and NSButton must already be defined, because they are
 * fetched with `classNamed`.
 */
#include "platform/classes/AttributedStringObjects.h"

#include "platform/classes/PlatformValues.h"
#include "platform/controls/Button.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Range.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// Byte offset of the character at `index` (counted in characters), clamped to the end.
size_t byteOffset(const std::string& text, std::int64_t index)
{
    // Each step moves past one lead byte and its continuation bytes. For "héllo" with index 2, it
    // moves past "h" to byte 1, then past the two bytes of "é", and answers 3.
    size_t i = 0;
    for (std::int64_t n = 0; n < index && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

size_t characterCount(const std::string& text)
{
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte, which is one per character.
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A range as [location, length] or as a range of character indexes; answered in bytes.
std::pair<size_t, size_t> byteRange(const std::string& text, const Value& range)
{
    std::int64_t location = 0, length = 0;
    if (range.isRange()) {
        const auto& r = range.asRange();
        location = r.begin().asInteger();
        // An inclusive range 1..3 gives location 1 and length 3, an exclusive range 1...3 gives
        // length 2. Anything that is not a range is read as a list whose first two items are
        // location and length.
        length = r.end().asInteger() - location + (r.exclusive() ? 0 : 1);
    } else {
        auto& l = range.asList();
        location = l.at(0).asInteger();
        length = l.at(1).asInteger();
    }
    // A negative location or length raises RangeError; positions past the end are clamped by
    // `byteOffset` instead.
    if (location < 0 || length < 0) {
        auto& rt = runtime::Runtime::instance();
        rt.raise(rt.classNamed("RangeError"), "range out of bounds");
    }
    size_t start = byteOffset(text, location);
    // Both ends are clamped, so a range running past the text ends at its last byte, and a range
    // starting past it has length zero.
    return {start, byteOffset(text, location + length) - start};
}

// Reads the attributes the program sets: font, foreground colour and paragraph style.
AttributedString::Attributes attributesFrom(const Value& key, const Value& value, AttributedString::Attributes into = {})
{
    // The key may be a symbol or text and is compared against the values of the attribute-name
    // constants below. Any other name leaves `into` unchanged.
    std::string name = key.isSymbol() ? key.asSymbol().name() : key.asText();
    if (name == "NSFont")
        into.font = fontFrom(value);
    else if (name == "NSColor")
        into.foregroundColor = colourFrom(value);
    else if (name == "NSParagraphStyle")
        into.alignment = value.as<ParagraphStyleObject>().alignment;
    return into;
}

AttributedString::Attributes attributesFrom(const Value& dictionary)
{
    AttributedString::Attributes a;
    // Nil answers default attributes; otherwise each entry is folded in turn, so a later entry for
    // the same attribute wins.
    if (dictionary.isNil())
        return a;
    for (const auto& [k, v] : dictionary.asDictionary().entries())
        a = attributesFrom(k, v, a);
    return a;
}

} // namespace

AttributedStringObject::AttributedStringObject(runtime::Class& cls, AttributedString s)
    : runtime::Object(cls), value(std::move(s))
{
}

ParagraphStyleObject::ParagraphStyleObject(runtime::Class& cls) : runtime::Object(cls) {}

Value attributedStringValue(const AttributedString& s)
{
    // Always builds an instance of NSMutableAttributedString holding its own copy of `s`.
    return Value(std::make_shared<AttributedStringObject>(platformClass("NSMutableAttributedString"), s));
}

void registerAttributedStringClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& object = rt.classNamed("NSObject");
    Class& string = rt.defineClass("NSAttributedString", &object);
    Class& mutableString = rt.defineClass("NSMutableAttributedString", &string);
    Class& paragraph = rt.defineClass("NSParagraphStyle", &object);
    Class& mutableParagraph = rt.defineClass("NSMutableParagraphStyle", &paragraph);
    // These values are the names `attributesFrom` matches.
    rt.setConstant("NSFontAttributeName", Value("NSFont"));
    rt.setConstant("NSForegroundColorAttributeName", Value("NSColor"));
    rt.setConstant("NSParagraphStyleAttributeName", Value("NSParagraphStyle"));

    string.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> {
        return std::make_shared<AttributedStringObject>(c, AttributedString());
    });
    // Takes no argument, a text, or a text and an attribute dictionary, and replaces the whole
    // value of `self`.
    auto init = [](const Call& c) {
        c.expectArguments(0, 2);
        auto& self = c.selfAs<AttributedStringObject>();
        std::string text = c.args.size() > 0 ? c.arg(0).asText() : std::string();
        self.value = AttributedString(text, c.args.size() > 1 ? attributesFrom(c.arg(1)) : AttributedString::Attributes{});
        return c.self;
    };
    string.define("initialize", init);
    string.define("initWithString:", init);
    string.define("initWithString:attributes:", init);
    string.define("string", [](const Call& c) { return Value(c.selfAs<AttributedStringObject>().value.string()); });
    string.define("size", [](const Call& c) { return sizeValue(c.selfAs<AttributedStringObject>().value.size()); });
    string.define("length", [](const Call& c) {
        // Counts characters rather than bytes.
        return Value(std::int64_t(characterCount(c.selfAs<AttributedStringObject>().value.string())));
    });
    mutableString.define("addAttribute:value:range:", [](const Call& c) {
        c.expectArguments(3);
        auto& s = c.selfAs<AttributedStringObject>().value;
        // The range argument is in characters and is translated to bytes before the attributes are
        // added.
        auto [start, length] = byteRange(s.string(), c.arg(2));
        s.addAttributes(attributesFrom(c.arg(0), c.arg(1)), start, length);
        return Value();
    });
    mutableString.define("addAttributes:range:", [](const Call& c) {
        c.expectArguments(2);
        auto& s = c.selfAs<AttributedStringObject>().value;
        auto [start, length] = byteRange(s.string(), c.arg(1));
        s.addAttributes(attributesFrom(c.arg(0)), start, length);
        return Value();
    });
    mutableString.define("appendAttributedString:", [](const Call& c) {
        c.selfAs<AttributedStringObject>().value.append(c.arg(0).as<AttributedStringObject>().value);
        return Value();
    });

    // Each new paragraph style starts with the default alignment that `ParagraphStyleObject`
    // holds.
    paragraph.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<ParagraphStyleObject>(c); });
    paragraph.define("alignment", [](const Call& c) { return alignmentValue(c.selfAs<ParagraphStyleObject>().alignment); });
    mutableParagraph.define("setAlignment:", [](const Call& c) {
        c.selfAs<ParagraphStyleObject>().alignment = alignmentFrom(c.arg(0));
        return c.arg(0);
    });

    Class& button = rt.classNamed("NSButton");
    button.define("attributedTitle", [](const Call& c) {
        auto& b = c.selfAs<Button>();
        // Without an attributed title, the plain title is wrapped in a new attributed string with
        // default attributes.
        return attributedStringValue(b.attributedTitle() ? *b.attributedTitle() : AttributedString(b.title()));
    });
    button.define("setAttributedTitle:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<Button>().setAttributedTitle(c.arg(0).as<AttributedStringObject>().value);
        return c.arg(0);
    });
}

} // namespace qw::platform

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::conveniences {

using runtime::Value;

// JSON text and the object model's values (Cushion::JSON, also reached as CU::JSON).
// Reading gives fresh, changeable dictionaries (text keys, in the text's order), lists
// and texts; integers for numbers without fraction or exponent, floats otherwise; nil for
// null. Any JSON value may stand at the top. Writing is compact: no blank and no line
// break between tokens, dictionary members in their order.
class Json {
public:
    // Nil for nil or false; otherwise the value that the text holds. Raises
    // JsonParserError for a text that is not JSON (the empty text included) and TypeError
    // for a value that is not a text.
    static Value parse(const Value& text);
    // The block's answer for the value read (not called for nil or false).
    static Value parse(const Value& text, const std::function<Value(const Value&)>& block);
    static Value parse(std::string_view text);

    // The JSON text of a dictionary or a list. Raises ArgumentError for any other top
    // level, a key that is not a text or symbol, a value of another kind, a number that
    // is not finite, or a container that holds itself.
    static std::string generate(const Value& value);
};

} // namespace qw::conveniences

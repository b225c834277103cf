#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/Object.h"

namespace qw::layout {

// One parsed percentage text such as "50%", "50% - 10" or "12.5%": `factor` is the
// number before the first "%" divided by 100, `constant` the number after it. A text
// without "%" has factor 0 and its own leading number as constant.
//
// The leading number of a piece is the longest decimal number at its start after any
// white space: an optional sign, digits, an optional fraction and an optional exponent;
// whatever follows is ignored ("10px" reads 10), and a piece that does not start with a
// number reads 0 (no hexadecimal, no infinity or NaN).
//
// Texts are parsed once per process: scan removes the spaces and answers the one shared
// object for that text.
class Calculator : public runtime::Object {
public:
    static std::shared_ptr<Calculator> scan(std::string_view text);
    Calculator(runtime::Class& cls, std::string_view text);
    static runtime::Class& classObject();

    const runtime::Value& factor() const { return m_factor; }
    void setFactor(runtime::Value factor) { m_factor = std::move(factor); }
    const runtime::Value& constant() const { return m_constant; }
    void setConstant(runtime::Value constant) { m_constant = std::move(constant); }

    // The table of parsed texts, as a dictionary from text to calculator.
    static runtime::Value memo();
    static double leadingNumber(std::string_view piece);

private:
    runtime::Value m_factor;
    runtime::Value m_constant;
};

} // namespace qw::layout

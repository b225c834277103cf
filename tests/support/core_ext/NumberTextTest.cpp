/*
 * Checks the Value-level wrappers. number_to_s sends a leading :phone symbol to phone formatting,
 * treats an integer argument as a radix, and otherwise keeps the default text. number_to_phone
 * reads its options from a dictionary whose keys may be symbols or strings; nil and false give no
 * result at all.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/NumberText.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;

TEST(NumberText, ToSReroutesSymbolFormatsAndKeepsTheDefault)
{
    const Value phone[] = {sym("phone")};
    const Value phoneNil[] = {sym("phone"), Value()};
    const Value db[] = {sym("db")};
    const Value hex[] = {16};
    const Value areaCode[] = {sym("phone"), dict({{"area_code", true}})};
    EXPECT_EQ(number_to_s(Value(5551234), phone), "555-1234");
    EXPECT_EQ(number_to_s(Value(1235551234), areaCode), "(123) 555-1234");
    // :phone followed by nil options gives the plain number, and an unrecognised symbol such as
    // :db does the same.
    EXPECT_EQ(number_to_s(Value(255), phoneNil), "255");
    EXPECT_EQ(number_to_s(Value(5), db), "5");
    EXPECT_EQ(number_to_s(Value(5)), "5");
    EXPECT_EQ(number_to_s(Value(3.5)), "3.5");
    EXPECT_EQ(number_to_s(Value(255), hex), "ff");
    EXPECT_EQ(number_to_s(Value(-255), hex), "-ff");
    EXPECT_EQ(to_formatted_s(Value(5)), "5");
    EXPECT_EQ(to_json(Value(5)), "5");
    const Value badRadix[] = {37};
    // A radix of 37 is refused with ArgumentError.
    EXPECT_THROW(number_to_s(Value(5), badRadix), qw::runtime::ArgumentError);
}

TEST(NumberText, PhoneOptionsFromADictionary)
{
    EXPECT_FALSE(number_to_phone(Value()).has_value());
    EXPECT_FALSE(number_to_phone(Value(false)).has_value());
    EXPECT_EQ(number_to_phone(Value(1235551234), dict({{sym("area_code"), true}})), "(123) 555-1234");
    EXPECT_EQ(number_to_phone(Value(1235551234), dict({{"area_code", true}})), "(123) 555-1234");
    EXPECT_EQ(number_to_phone(Value(1235551234), dict({{sym("country_code"), 1}, {sym("area_code"), true}, {sym("extension"), 9}})),
              "+1-(123) 555-1234 x 9");
    EXPECT_EQ(number_to_phone(Value(1235551234), dict({{sym("delimiter"), Value()}})), "123-555-1234");
    EXPECT_EQ(number_to_phone(Value(" 5551234 ")), "555-1234");
    EXPECT_EQ(number_to_phone(Value("12345")), "12345");
    // Options that are not a dictionary raise NoMethodError rather than being ignored.
    EXPECT_THROW(number_to_phone(Value(5551234), Value(3)), qw::runtime::NoMethodError);
}

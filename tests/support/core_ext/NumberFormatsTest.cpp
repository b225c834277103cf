/*
 * Checks three number helpers: number_to_phone against a table of digit strings and PhoneOptions,
 * the byte-unit multipliers and constants, and how multiple_of treats zero and negative divisors.
 * A local builder fills a PhoneOptions from positional arguments so that each table row fits on
 * one line.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/NumberFormats.h"
#include "runtime/RangeError.h"

using namespace qw::support;

namespace {

// Options passed as an empty optional stay unset. An empty string is a set value, which is why the
// delimiter "" row gives "5551234".
PhoneOptions phone(bool areaCode, std::optional<std::string> delimiter = {},
                   std::optional<std::string> extension = {}, std::optional<std::string> countryCode = {})
{
    PhoneOptions options;
    options.areaCode = areaCode;
    options.delimiter = std::move(delimiter);
    options.extension = std::move(extension);
    options.countryCode = std::move(countryCode);
    return options;
}

} // namespace

TEST(NumberToPhone, FormatsDigitGroupsByOptions)
{
    struct Case {
        const char* number;
        PhoneOptions options;
        const char* expected;
    };
    // Digit runs that fit no group, such as "12345", come back unchanged, and so does a
    // seven-digit number when an area code is asked for. Surrounding blanks are trimmed, and each
    // line is formatted on its own. A blank extension or an empty country code is dropped.
    const Case cases[] = {
        {"5551234", {}, "555-1234"},
        {"1235551234", {}, "123-555-1234"},
        {"1235551234", phone(true), "(123) 555-1234"},
        {"1235551234", phone(false, "."), "123.555.1234"},
        {"1235551234", phone(false, {}, {}, "1"), "+1-123-555-1234"},
        {"1235551234", phone(false, {}, "555"), "123-555-1234 x 555"},
        {"1235551234", phone(true, {}, "9", "1"), "+1-(123) 555-1234 x 9"},
        {"5551234", phone(false, ""), "5551234"},
        {"5551234", phone(false, " "), " 555 1234"},
        {"5551234", phone(false, "--"), "-555--1234"},
        {"5551234", phone(true), "5551234"},
        {"12345", {}, "12345"},
        {" 5551234 ", {}, "555-1234"},
        {"5551234\n1235551234", {}, "555-1234\n123-555-1234"},
        {"1235551234", phone(false, {}, "  ", ""), "123-555-1234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_to_phone(c.number, c.options), c.expected) << c.number;
}

TEST(ByteUnits, MultiplyByPowersOf1024)
{
    EXPECT_EQ(kilobytes(int64_t{2}), 2048);
    EXPECT_DOUBLE_EQ(kilobytes(1.5), 1536.0);
    EXPECT_EQ(bytes(int64_t{3}), 3);
    // 1024 to the sixth power is 2^60. Eight exabytes would be 2^63, one past the largest int64,
    // so that call is expected to raise RangeError.
    EXPECT_EQ(exabytes(int64_t{1}), 1152921504606846976);
    EXPECT_EQ(exabytes(int64_t{2}), 2305843009213693952);
    EXPECT_EQ(MEGABYTE, 1048576);
    EXPECT_EQ(TERABYTE, 1099511627776);
    EXPECT_THROW(exabytes(int64_t{8}), qw::runtime::RangeError);
}

TEST(MultipleOf, OnlyZeroIsAMultipleOfZero)
{
    EXPECT_TRUE(multiple_of(6, 3));
    EXPECT_FALSE(multiple_of(7, 3));
    EXPECT_TRUE(multiple_of(0, 0));
    EXPECT_FALSE(multiple_of(5, 0));
    EXPECT_TRUE(multiple_of(-6, 3));
    // In plain C++ arithmetic, INT64_MIN % -1 overflows. The row expects true, since every integer
    // is a multiple of -1.
    EXPECT_TRUE(multiple_of(INT64_MIN, -1));
}

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qw::support {

// Options of the phone-number text. An absent delimiter means "-".
struct PhoneOptions {
    bool areaCode = false;
    std::optional<std::string> delimiter;
    std::optional<std::string> extension;
    std::optional<std::string> countryCode;
};

// The phone text of a number's text: 1235551234 -> "123-555-1234", with the area code in
// parentheses, a country code in front and an extension behind when asked for.
std::string number_to_phone(std::string_view numberText, const PhoneOptions& options = {});

inline constexpr int64_t KILOBYTE = 1024;
inline constexpr int64_t MEGABYTE = KILOBYTE * 1024;
inline constexpr int64_t GIGABYTE = MEGABYTE * 1024;
inline constexpr int64_t TERABYTE = GIGABYTE * 1024;
inline constexpr int64_t PETABYTE = TERABYTE * 1024;
inline constexpr int64_t EXABYTE = PETABYTE * 1024;

// Byte units. The integer forms raise RangeError when the product leaves the 64-bit
// range instead of wrapping round.
int64_t bytes(int64_t n);
int64_t kilobytes(int64_t n);
int64_t megabytes(int64_t n);
int64_t gigabytes(int64_t n);
int64_t terabytes(int64_t n);
int64_t petabytes(int64_t n);
int64_t exabytes(int64_t n);
double bytes(double n);
double kilobytes(double n);
double megabytes(double n);
double gigabytes(double n);
double terabytes(double n);
double petabytes(double n);
double exabytes(double n);

// Whether n is a multiple of m; only 0 is a multiple of 0.
bool multiple_of(int64_t n, int64_t m);

} // namespace qw::support

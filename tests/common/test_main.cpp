#include <clocale>

#include <gtest/gtest.h>
#include <unicode/locid.h>

// Every test executable runs with the C library in C.UTF-8 and ICU's default locale
// fixed to en_US, as the program does at start.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

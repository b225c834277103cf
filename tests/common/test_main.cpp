#include <clocale>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "common/display/Processes.h"

// Every test executable runs with the C library in C.UTF-8 and ICU's default locale
// fixed to en_US, as the program does at start. It ends with the process that started it
// (ctest, a shell), so that what it starts ends too when ctest is killed.
int main(int argc, char** argv)
{
    endWithStarter();
    std::setlocale(LC_ALL, "C.UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

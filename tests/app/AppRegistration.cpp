#include <gtest/gtest.h>

#include "app/controls/Registration.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"

namespace {

// The program registers the libraries above the platform and its own controls at start,
// before it builds its window; the program's tests do the same.
class AppRegistration final : public ::testing::Environment {
public:
    void SetUp() override
    {
        qw::conveniences::registerLibrary();
        qw::layout::registerLibrary();
        qw::app::registerControls();
    }
};

const auto* const registration = ::testing::AddGlobalTestEnvironment(new AppRegistration);

} // namespace

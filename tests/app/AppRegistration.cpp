#include <gtest/gtest.h>

#include "app/controls/Registration.h"
#include "app/screens/Registration.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"

namespace {

// The program registers the libraries above the platform, its own controls and its screens
// at start, before it builds its window; the program's tests do the same, once for the whole
// process. A panel makes the screens whose classes are registered: registered by whichever
// test came first, they would make what a launch shows depend on the order of the tests.
class AppRegistration final : public ::testing::Environment {
public:
    void SetUp() override
    {
        qw::conveniences::registerLibrary();
        qw::layout::registerLibrary();
        qw::app::registerControls();
        qw::app::registerScreens();
    }
};

const auto* const registration = ::testing::AddGlobalTestEnvironment(new AppRegistration);

} // namespace

#include <gtest/gtest.h>

#include "platform/classes/Registration.h"

namespace {

// The program registers the platform's classes at start, before it makes any window or
// value of theirs; every test executable of the platform and above does the same.
class PlatformRegistration final : public ::testing::Environment {
public:
    void SetUp() override { qw::platform::registerLibrary(); }
};

const auto* const registration = ::testing::AddGlobalTestEnvironment(new PlatformRegistration);

} // namespace

/*
 * Stores the process-wide screen list in a function-local static, seeded with one default screen.
 */
#include "platform/views/Screen.h"

namespace qw::platform {

namespace {
std::vector<Screen> defaultScreens() { return {Screen({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, "default")}; }

std::vector<Screen>& list()
{
    static std::vector<Screen> screens = defaultScreens();
    return screens;
}
} // namespace

const std::vector<Screen>& Screen::screens() { return list(); }

void Screen::setScreens(std::vector<Screen> screens)
{
    // Keeps the list non-empty, which the front() call in mainScreen relies on.
    list() = screens.empty() ? defaultScreens() : std::move(screens);
}

} // namespace qw::platform

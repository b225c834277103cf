#pragma once

#include <memory>
#include <string>

namespace qw::platform {

// Hands addresses to the user's default applications (web addresses to the browser).
// The program uses the xdg-open opener; tests install the fake.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Opens the address; false when it cannot be handed over (the reason is logged).
    virtual bool open(const std::string& url) = 0;

    // The opener in force: xdg-open's unless another was installed.
    static UrlOpener& current();
    // Installs an opener (nullptr restores xdg-open's) and answers the one it replaces.
    static std::shared_ptr<UrlOpener> install(std::shared_ptr<UrlOpener> opener);
};

} // namespace qw::platform

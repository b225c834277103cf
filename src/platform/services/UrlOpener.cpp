/*
 * Holds the opener in force in a function-local shared pointer that starts as an xdg-open opener
 * on first use and is swapped out by install().
 */
#include "platform/services/UrlOpener.h"

#include <utility>

#include "platform/services/XdgUrlOpener.h"

namespace qw::platform {

namespace {
std::shared_ptr<UrlOpener>& installedOpener()
{
    static std::shared_ptr<UrlOpener> opener = std::make_shared<XdgUrlOpener>();
    return opener;
}
} // namespace

UrlOpener& UrlOpener::current() { return *installedOpener(); }

std::shared_ptr<UrlOpener> UrlOpener::install(std::shared_ptr<UrlOpener> opener)
{
    // A null opener is replaced by a fresh xdg-open opener, so the stored pointer is never null
    // and current() can always dereference it.
    if (!opener)
        opener = std::make_shared<XdgUrlOpener>();
    return std::exchange(installedOpener(), std::move(opener));
}

} // namespace qw::platform

#include "platform/services/UrlOpener.h"

#include <utility>

#include "platform/services/XdgUrlOpener.h"

namespace qw::platform {

namespace {
std::shared_ptr<UrlOpener>& installed()
{
    static std::shared_ptr<UrlOpener> opener = std::make_shared<XdgUrlOpener>();
    return opener;
}
} // namespace

UrlOpener& UrlOpener::current() { return *installed(); }

std::shared_ptr<UrlOpener> UrlOpener::install(std::shared_ptr<UrlOpener> opener)
{
    if (!opener)
        opener = std::make_shared<XdgUrlOpener>();
    return std::exchange(installed(), std::move(opener));
}

} // namespace qw::platform

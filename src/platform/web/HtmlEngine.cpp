/*
 * Keeps one process-wide engine that install swaps and current reads, so a web view can reach
 * whichever engine the program has put in.
 */
#include "platform/web/HtmlEngine.h"

#include <utility>

namespace qw::platform {

namespace {
std::shared_ptr<HtmlEngine>& installed()
{
    static std::shared_ptr<HtmlEngine> engine;
    return engine;
}
} // namespace

HtmlEngine* HtmlEngine::current() { return installed().get(); }

std::shared_ptr<HtmlEngine> HtmlEngine::install(std::shared_ptr<HtmlEngine> engine)
{
    // Hands back the previous engine, so a caller can put it back later.
    return std::exchange(installed(), std::move(engine));
}

} // namespace qw::platform

/*
 * Loads the master style sheet into a single litehtml context once, when the engine is
 * constructed. Each `parse` builds a LitehtmlDocument that shares this context. `install`
 * registers a shared instance with HtmlEngine.
 */
#include "platform/desktop/LitehtmlEngine.h"

#include "platform/desktop/HtmlMasterStyleSheet.h"
#include "platform/desktop/LitehtmlDocument.h"

namespace qw::platform::desktop {

LitehtmlEngine::LitehtmlEngine() { m_context.load_master_stylesheet(htmlMasterStyleSheet); }

std::unique_ptr<HtmlDocument> LitehtmlEngine::parse(const std::string& html, const std::string& baseUrl)
{
    return std::make_unique<LitehtmlDocument>(html, baseUrl, m_context);
}

void LitehtmlEngine::install() { HtmlEngine::install(std::make_shared<LitehtmlEngine>()); }

} // namespace qw::platform::desktop

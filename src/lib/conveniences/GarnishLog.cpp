/*
 * Routes each warning three ways: kept back, written at once, or dropped. A flush joins the kept
 * warnings into one process-log entry under a header and drops repeated texts.
 */
#include "lib/conveniences/GarnishLog.h"

#include <algorithm>

#include "platform/foundation/Log.h"

namespace qw::conveniences {

GarnishLog::GarnishLog(std::string_view buildEnvironment)
    : environment_(buildEnvironment)
{
}

GarnishLog& GarnishLog::shared()
{
    static GarnishLog log;
    return log;
}

const std::vector<std::string>& GarnishLog::kept()
{
    // Creating the vector here lets callers get a reference even before any warning arrives.
    if (!kept_)
        kept_.emplace();
    return *kept_;
}

GarnishLog& GarnishLog::log(std::string_view warning)
{
    if (!kept_)
        kept_.emplace();
    // An unset suppression switch counts as off. Suppression takes precedence over logging, so a
    // warning that is kept back is not also written.
    if (suppress_.value_or(false))
        kept_->emplace_back(warning);
    else if (logging())
        writeStderr(warning);
    return *this;
}

void GarnishLog::flushLog()
{
    if (!kept_ || kept_->empty())
        return;
    std::string entry = "Garnish recorded the following warnings:";
    std::vector<std::string_view> seen;
    for (const auto& warning : *kept_) {
        // The views in seen point into kept_'s strings, which stay alive because kept_ is reset
        // only after the loop.
        if (std::find(seen.begin(), seen.end(), warning) != seen.end())
            continue;
        seen.push_back(warning);
        entry += '\n';
        entry += warning;
    }
    kept_.reset();
    platform::Log::write(entry);
}

bool GarnishLog::logging()
{
    // The build environment decides only on the first call; the answer is then cached until
    // setLogging changes it.
    if (!logging_)
        logging_ = environment_ == "development";
    return *logging_;
}

void GarnishLog::setLogging(bool on)
{
    logging_ = on;
    if (!on)
        kept_.reset();
}

void GarnishLog::setSuppress(bool on)
{
    suppress_ = on;
    if (!on)
        kept_.reset();
}

void GarnishLog::writeStderr(std::string_view text)
{
    platform::Log::write(text);
}

} // namespace qw::conveniences

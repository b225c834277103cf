/*
 * Writes each entry and its line break in one fwrite to standard error, then flushes so it shows
 * at once.
 */
#include "platform/foundation/StandardErrorSink.h"

#include <cstdio>
#include <string>

namespace qw::platform {

void StandardErrorSink::write(std::string_view entry)
{
    std::string record(entry);
    record.push_back('\n');
    std::fwrite(record.data(), 1, record.size(), stderr);
    std::fflush(stderr);
}

} // namespace qw::platform

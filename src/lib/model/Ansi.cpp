/*
 * Builds ANSI colour escape sequences from a code, as "31" to ESC[31m.
 */
#include "lib/model/Ansi.h"

namespace qw::model {

std::string Ansi::color(const std::string& code)
{
    return std::string(1, escape) + "[" + code + "m";
}

} // namespace qw::model

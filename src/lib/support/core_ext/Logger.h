#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// Where the library's `log` lines go. An implementation answers what its by-name `log`
// answers.
class Logger {
public:
    virtual ~Logger() = default;
    virtual runtime::Value log(const std::vector<runtime::Value>& arguments) = 0;
};

// The text a value is written as on a line: its `to_s`.
std::string line_text(const runtime::Value& v);

// The typed logger behind a logger object of CoreExt's classes; null for any other value.
std::shared_ptr<Logger> logger_of(const runtime::Value& v);

// The process's current logger (`CoreExt.logger`, kept in CoreExt's @@logger): any object
// that answers `log`. A StdoutLogger is made and kept on the first read when none is set.
runtime::Value current_logger();
void set_current_logger(runtime::Value logger);
// `Kernel#log`: the arguments, as they are, to the current logger's `log`.
runtime::Value log(const std::vector<runtime::Value>& arguments);
// `Kernel#l`: one list of the arguments' `inspect` texts to the current logger's `log`.
runtime::Value l(const std::vector<runtime::Value>& arguments);

// Defines CoreExt::NullLogger, StdoutLogger and NetworkLogger, `CoreExt.logger` and
// `logger=`, and `Kernel#log` and `Kernel#l`.
void registerLoggers(runtime::Runtime& runtime);

} // namespace qw::support

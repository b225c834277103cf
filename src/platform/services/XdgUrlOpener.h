#pragma once

#include <string>

#include "platform/services/UrlOpener.h"

namespace qw::platform {

// Opens addresses with xdg-open, which hands them to the desktop's default application.
// The program is started directly, without a shell, with the address as its one
// argument; only absolute addresses (with a scheme) are handed over, so that nothing
// can pass for an option or a file name.
class XdgUrlOpener final : public UrlOpener {
public:
    // `program` is looked up in PATH unless it is a path.
    explicit XdgUrlOpener(std::string program = "xdg-open") : m_program(std::move(program)) {}

    bool open(const std::string& url) override;

private:
    std::string m_program;
};

} // namespace qw::platform

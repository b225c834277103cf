#pragma once

#include <string>
#include <vector>

#include "platform/services/UrlOpener.h"

namespace qw::platform {

// Records the addresses it is asked to open, in order, and opens nothing.
class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }

    std::vector<std::string> opened;
};

} // namespace qw::platform

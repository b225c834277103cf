#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "runtime/Value.h"

namespace qw::runtime {
class Module;
}

namespace qw::web::client {

class Query;

// The HTTP client's front end (Cushion::HTTP): one function per HTTP verb, each of which
// starts one request and answers its query.
class Http {
public:
    // The verbs, in the order in which the module defines its functions.
    static constexpr std::array<std::string_view, 7> verbs = {"get", "post", "put", "delete", "head", "options", "patch"};

    static runtime::Module& moduleObject();

    // Starts a request with the verb (a name from `verbs`). `options` is the caller's
    // dictionary (nil: a new one); a callback block given is stored in it under
    // `action` first. Construction errors pass through.
    static std::shared_ptr<Query> request(std::string_view verb, std::string_view url,
                                          runtime::Value options = runtime::Value(),
                                          const runtime::Value& block = runtime::Value());
};

} // namespace qw::web::client

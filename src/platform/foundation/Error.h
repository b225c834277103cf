#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

// A failure as a value, by name NSError: a domain, a code and a user-info dictionary
// whose NSLocalizedDescriptionKey entry is the sentence shown to people.
class Error : public runtime::Object {
public:
    // The user-info key of the description.
    static constexpr std::string_view LocalizedDescriptionKey = "NSLocalizedDescription";

    explicit Error(runtime::Class& cls) : Object(cls) { }
    // `userInfo` is a dictionary or nil (an empty dictionary then).
    static std::shared_ptr<Error> make(std::string domain, std::int64_t code, runtime::Value userInfo = runtime::Value());
    // An error whose user info holds only the description.
    static std::shared_ptr<Error> withDescription(std::string domain, std::int64_t code, std::string description);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const runtime::Value& userInfo() const { return user_info_; }
    // The user info's description, else a sentence naming the domain and the code.
    std::string localizedDescription() const;

private:
    std::string domain_;
    std::int64_t code_ = 0;
    runtime::Value user_info_;
};

} // namespace qw::platform

/*
 * Builds NSError objects and words their description: make() checks and stores the user info,
 * withDescription() makes a user info holding only the description, and localizedDescription()
 * falls back to a generic sentence.
 */
#include "platform/foundation/Error.h"

#include "platform/foundation/PlatformClasses.h"
#include "runtime/Dictionary.h"
#include "runtime/TypeError.h"

namespace qw::platform {

using runtime::Value;

std::shared_ptr<Error> Error::make(std::string domain, std::int64_t code, Value userInfo)
{
    if (!userInfo.isNil() && !userInfo.isDictionary())
        throw runtime::TypeError("userInfo must be a dictionary");
    auto error = std::make_shared<Error>(platformClass("NSError"));
    error->domain_ = std::move(domain);
    error->code_ = code;
    // A nil user info is stored as an empty dictionary, so localizedDescription() can use
    // asDictionary() on errors made here.
    error->user_info_ = userInfo.isNil() ? Value::dictionary() : userInfo;
    return error;
}

std::shared_ptr<Error> Error::withDescription(std::string domain, std::int64_t code, std::string description)
{
    return make(std::move(domain), code,
                Value::dictionary({{Value(LocalizedDescriptionKey), Value(std::move(description))}}));
}

std::string Error::localizedDescription() const
{
    // A description that is not truthy counts as absent; domain "io" with code 5 then gives "The
    // operation could not be completed (io error 5)."
    if (const Value* text = user_info_.asDictionary().find(Value(LocalizedDescriptionKey)); text && text->truthy())
        return text->toText();
    return "The operation could not be completed (" + domain_ + " error " + std::to_string(code_) + ").";
}

} // namespace qw::platform

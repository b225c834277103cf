#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::web::client {

// The outcome of one request (Cushion::HTTP::Response): status code and its description,
// body, header fields, the URLs, or the error. Empty until its request calls back. Its
// fields are named values of the record, so `update:` can set any name.
class Response : public runtime::Object {
public:
    explicit Response(runtime::Class& cls) : Object(cls) { }
    static std::shared_ptr<Response> make(const runtime::Value& values = runtime::Value());
    static runtime::Class& classObject();

    // Sets the field named by each key, in the dictionary's order, then the status
    // description; answers the new description.
    runtime::Value update(const runtime::Value& values);
    runtime::Value update_status_description();
    // True for a status code from 200 to 299.
    bool ok() const;

    runtime::Value field(std::string_view name) const;
    void set_field(std::string_view name, runtime::Value value);

    runtime::Value body() const { return field("body"); }
    runtime::Value headers() const { return field("headers"); }
    std::optional<std::int64_t> status_code() const;
    runtime::Value status_description() const { return field("status_description"); }
    runtime::Value error_message() const { return field("error_message"); }
    runtime::Value error() const { return field("error"); }
    runtime::Value url() const { return field("url"); }
    runtime::Value original_url() const { return field("original_url"); }

    // "#<Cushion::HTTP::Response:ID - url: …, body: …, headers: …, status code: …, error
    // message: … >", nil fields written as nothing.
    std::string toText() const override;
    std::shared_ptr<Object> duplicate() const override { return std::make_shared<Response>(*this); }

private:
    runtime::Value extra_;  // values under names that cannot be instance variables
};

} // namespace qw::web::client

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qw::web {

// The methods a route can be declared for, in the order their dispatchers are installed.
enum class HttpMethod { get, post, put, patch, del };

inline constexpr std::array<HttpMethod, 5> kHttpMethods { HttpMethod::get, HttpMethod::post, HttpMethod::put,
    HttpMethod::patch, HttpMethod::del };

// "GET", "POST", "PUT", "PATCH", "DELETE".
constexpr std::string_view method_name(HttpMethod method)
{
    switch (method) {
    case HttpMethod::get: return "GET";
    case HttpMethod::post: return "POST";
    case HttpMethod::put: return "PUT";
    case HttpMethod::patch: return "PATCH";
    case HttpMethod::del: return "DELETE";
    }
    return "";
}

// The method of an upper-case name; HEAD counts as GET. Nothing for other names.
constexpr std::optional<HttpMethod> method_named(std::string_view name)
{
    if (name == "GET" || name == "HEAD")
        return HttpMethod::get;
    for (HttpMethod method : kHttpMethods)
        if (method_name(method) == name)
            return method;
    return std::nullopt;
}

} // namespace qw::web

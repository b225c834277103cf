#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qw::platform::web_address {

// An absolute address for a base given as a URL or as an absolute file-system path (a
// folder's path gets its closing slash, so that addresses inside it resolve into it).
// Without a base, or with one of neither kind, the file system's root stands in.
std::string normalizedBase(std::string_view base);

// `reference` resolved against `base` (RFC 3986). As a browser does with an href,
// characters that may not stand in an address (spaces, non-ASCII letters) are
// percent-encoded first. Nothing when the reference cannot be resolved.
std::optional<std::string> resolve(std::string_view base, std::string_view reference);

// The scheme of an absolute address, in lower case ("file", "https"), or nothing.
std::optional<std::string> scheme(std::string_view url);

// The file a "file:" address names, its escapes decoded and its fragment and query
// dropped; nothing for other addresses.
std::optional<std::filesystem::path> localFile(std::string_view url);

// The contents of the file a "file:" address names; nothing for other addresses and
// for files that cannot be read.
std::optional<std::string> readLocal(std::string_view url);

} // namespace qw::platform::web_address

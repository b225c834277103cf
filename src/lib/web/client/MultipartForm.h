#pragma once

#include <string>
#include <string_view>

namespace qw::web::client {

// The texts of a multipart/form-data body (RFC 7578) around one boundary: the head of
// each part and the closing line. Part names and file names are quoted with '"', CR and
// LF written as %22, %0D and %0A, so that no name ends its header line early.
class MultipartForm {
public:
    static std::string field_part(std::string_view boundary, std::string_view name, std::string_view value);
    // The lines before a file's bytes; the part ends with "\r\n" after them.
    static std::string file_head(std::string_view boundary, std::string_view name, std::string_view filename,
                                 std::string_view content_type);
    static std::string closing(std::string_view boundary);
    static std::string quoted(std::string_view name);
};

} // namespace qw::web::client

/*
 * Builds the text pieces of a multipart/form-data body by appending to a std::string. Each part
 * starts with "--", the boundary and CRLF-separated headers, and a blank line ends the headers.
 * closing adds a trailing "--" after the boundary.
 */
#include "lib/web/client/MultipartForm.h"

namespace qw::web::client {

// For the name a"b this gives "a%22b" inside double quotes; all other bytes are copied unchanged.
std::string MultipartForm::quoted(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out + "\"";
}

std::string MultipartForm::field_part(std::string_view boundary, std::string_view name, std::string_view value)
{
    std::string part = "--";
    part.append(boundary).append("\r\nContent-Disposition: form-data; name=").append(quoted(name)).append("\r\n\r\n");
    part.append(value).append("\r\n");
    return part;
}

std::string MultipartForm::file_head(std::string_view boundary, std::string_view name, std::string_view filename,
                                     std::string_view content_type)
{
    std::string head = "--";
    head.append(boundary).append("\r\nContent-Disposition: form-data; name=").append(quoted(name));
    head.append("; filename=").append(quoted(filename)).append("\r\nContent-Type: ").append(content_type);
    head.append("\r\n\r\n");
    return head;
}

// For the boundary XYZ this gives "--XYZ--\r\n".
std::string MultipartForm::closing(std::string_view boundary)
{
    std::string line = "--";
    return line.append(boundary).append("--\r\n");
}

} // namespace qw::web::client

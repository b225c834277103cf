#include "lib/conveniences/Deprecated.h"

#include <cctype>
#include <string>
#include <vector>

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/DeprecatedError.h"
#include "lib/conveniences/GarnishLog.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

namespace {

std::vector<std::string_view> parts(std::string_view version)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t dot = version.find('.', start);
        out.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return out;
        start = dot + 1;
    }
}

bool numeric(std::string_view part)
{
    if (part.empty() || part.size() > 18)
        return false;
    for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

int Deprecated::compare_versions(std::string_view a, std::string_view b)
{
    auto pa = parts(a), pb = parts(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        std::string_view x = i < pa.size() ? pa[i] : "0", y = i < pb.size() ? pb[i] : "0";
        if (numeric(x) && numeric(y)) {
            long long nx = std::stoll(std::string(x)), ny = std::stoll(std::string(y));
            if (nx != ny)
                return nx < ny ? -1 : 1;
        } else if (numeric(x) != numeric(y)) {
            return numeric(x) ? -1 : 1;
        } else if (int c = x.compare(y)) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

void Deprecated::check(std::string_view name, std::string_view removal_version)
{
    if (compare_versions(Cushion::version(), removal_version) >= 0)
        throw DeprecatedError(std::string(name) + " was deprecated and removed in Cushion " + std::string(removal_version));
    GarnishLog::writeStderr(std::string(name) + " is deprecated -- it will be removed in Cushion " +
                            std::string(removal_version));
}

runtime::Class& DeprecatedError::classObject()
{
    static runtime::Class& type = []() -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        Cushion::moduleObject();
        rt.defineModule("Cushion::Deprecated");
        return rt.defineClass("Cushion::Deprecated::DeprecatedError", &runtime::StandardError::classObject());
    }();
    return type;
}

} // namespace qw::conveniences

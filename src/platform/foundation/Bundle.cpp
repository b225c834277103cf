/*
 * Gives the program's resource folder and its information keys. mainBundle is one instance at the
 * build's resource folder. Resource lookups take plain names in that folder or a subfolder. The
 * information keys come from a fixed table, unless m_replacedInfo holds a dictionary, which then
 * answers for every key.
 */
#include "platform/foundation/Bundle.h"

#include <utility>

#include "BuildPaths.h"
#include "runtime/Dictionary.h"

namespace qw::platform {

namespace {

struct InfoEntry {
    const char* key;
    const char* value;
};

// Every key the program reads. The identifier serves as application id and bus name
// too, so it keeps to letters, dots and no leading digit.
constexpr InfoEntry Info[] = {
    {"CFBundleName", "Quindleway"},
    {"CFBundleDisplayName", "Quindleway"},
    {"CFBundleIdentifier", "quindleway.Quindleway"},
    {"CFBundleVersion", QW_VERSION},
};

} // namespace

Bundle& Bundle::mainBundle()
{
    // A function-local static is built once, on first use, and C++ makes that initialization
    // thread-safe.
    static Bundle bundle{std::filesystem::path(QW_RESOURCE_DIR)};
    return bundle;
}

Bundle::Bundle(std::filesystem::path resourcePath) : m_resources(std::move(resourcePath)) {}

std::string Bundle::bundleURL() const
{
    std::string folder = m_resources.lexically_normal().parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return "file://" + folder;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                             std::string_view subfolder) const
{
    // Only a plain file name is accepted, so any folder part has to come through subfolder.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    const auto folder = subfolder.empty() ? m_resources : m_resources / subfolder;
    auto candidate = [&](std::string_view ext) -> std::optional<std::filesystem::path> {
        std::string file(name);
        // An empty type looks for the name with no extension.
        if (!ext.empty())
            file += "." + std::string(ext);
        auto path = folder / file;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return path;
        return std::nullopt;
    };
    if (auto found = candidate(type))
        return found;
    // A png request falls back to an svg of the same name: with icon.png missing and icon.svg
    // present, icon.svg is returned. Other types get no fallback.
    if (type == "png")
        return candidate("svg");
    return std::nullopt;
}

std::string Bundle::bundleIdentifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier").asText(); }

runtime::Value Bundle::infoDictionary() const
{
    if (m_replacedInfo.isDictionary())
        return m_replacedInfo.dup();
    // Without a replacement, each call builds a fresh dictionary from the table.
    runtime::Value dict = runtime::Value::dictionary();
    for (const auto& e : Info)
        dict.asDictionary().set(runtime::Value(e.key), runtime::Value(e.value));
    return dict;
}

runtime::Value Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    // A replacement answers alone: a key missing from it is not looked up in the table.
    if (m_replacedInfo.isDictionary())
        return m_replacedInfo.asDictionary().get(runtime::Value(std::string(key)));
    for (const auto& e : Info)
        if (key == e.key)
            return runtime::Value(e.value);
    return runtime::Value();
}

} // namespace qw::platform

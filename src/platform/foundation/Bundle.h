#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::platform {

// The application's bundle: its one resource folder and its information dictionary,
// both fixed when the program is built. The resource folder is `<build>/resources/`;
// the bundle itself is its parent folder.
class Bundle {
public:
    static Bundle& mainBundle();

    // A bundle over another resource folder (tests); the information stays the program's.
    explicit Bundle(std::filesystem::path resourcePath);

    const std::filesystem::path& resourcePath() const { return m_resources; }
    // The file:// address of the bundle's folder, ending in "/".
    std::string bundleURL() const;
    // The absolute path of NAME.TYPE in the resource folder or in its subfolder (or of
    // NAME when the type is empty), nothing when no such file exists. A PNG asked for is
    // also found as the SVG of the same name, which is what the program ships.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                         std::string_view subfolder = {}) const;
    std::string bundleIdentifier() const;
    // A new dictionary of the information keys on every call.
    runtime::Value infoDictionary() const;
    // The value under the key, nil when there is none.
    runtime::Value objectForInfoDictionaryKey(std::string_view key) const;
    // Tests: puts another information dictionary in place of the program's (nil brings
    // the program's back).
    void replaceInfoDictionary(runtime::Value info) { m_replacedInfo = std::move(info); }

private:
    std::filesystem::path m_resources;
    runtime::Value m_replacedInfo;
};

} // namespace qw::platform

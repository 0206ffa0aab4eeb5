#pragma once
// Paths between the engine's UTF-8 strings and std::filesystem, whatever the system's own
// narrow encoding is (on Windows a narrow path would be read in the ANSI code page).

#include <filesystem>
#include <string>

namespace democore {

inline std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The path in UTF-8 with forward slashes.
inline std::string utf8String(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

} // namespace democore

#include "platform/DataFolder.h"

#include "platform/WideText.h"

namespace democore {

// The folder of the running .exe (GetModuleFileNameW), in UTF-8 with forward slashes.
std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2); // a long path, beyond MAX_PATH
    }
    const std::string exe = forwardSlashed(narrow(path));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace democore

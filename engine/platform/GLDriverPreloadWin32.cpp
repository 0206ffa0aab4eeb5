#include "platform/GLDriverPreload.h"

#include "platform/WideText.h"

namespace democore {

// opengl32.dll, the system's GL library; the vendor's driver (its ICD) loads only with the
// first context, for the window's pixel format, so the library is what can be had early.
std::string loadGLDriverEarly() {
    wchar_t path[MAX_PATH];
    const HMODULE gl = LoadLibraryW(L"opengl32.dll");
    if (gl == nullptr) return {};
    const DWORD n = GetModuleFileNameW(gl, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? forwardSlashed(narrow(std::wstring(path, n))) : "opengl32.dll";
}

} // namespace democore

#include "platform/ErrorBox.h"

#include "platform/WideText.h"

#include <cstdio>

namespace democore {

// A topmost warning MessageBox owned by no window (the demo's may be fullscreen or gone).
bool showErrorBox(const std::string& title, const std::string& text) {
    if (MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(),
                    MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL) != 0)
        return true;
    std::fprintf(stderr, "%s: %s%s", title.c_str(), text.c_str(), !text.empty() && text.back() == '\n' ? "" : "\n");
    return false;
}

} // namespace democore
